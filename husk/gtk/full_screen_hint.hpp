#pragma once
// The line shown over the page for a few seconds when the page takes the
// window to full screen: the window then has no title bar or controls left,
// and the user is told how to leave. It takes neither the pointer nor the
// keyboard, so the page and the keys go on as before.
#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <string>

#include "husk/gtk/gobject_ref.hpp"

namespace husk::gtk {

class FullScreenHint {
 public:
  // Makes an overlay holding `view` under the hidden hint the window's child.
  FullScreenHint(GtkWindow* window, WebKitWebView* view, const std::string& text);
  ~FullScreenHint();
  FullScreenHint(const FullScreenHint&) = delete;
  FullScreenHint& operator=(const FullScreenHint&) = delete;

  // Shows the hint, from now for a few seconds (again from the start when
  // already shown).
  void show();
  void hide();

 private:
  static gboolean on_shown_long_enough(gpointer self);
  void stop_timer();

  WeakRef<GtkWidget> label_;
  guint timer_ = 0;
};

}  // namespace husk::gtk
