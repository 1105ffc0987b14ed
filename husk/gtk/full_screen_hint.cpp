#include "husk/gtk/full_screen_hint.hpp"

#include <chrono>

#include "husk/core/full_screen.hpp"

namespace husk::gtk {
namespace {

constexpr const char* kHintClass = "husk-full-screen-hint";

// The theme's "osd" style gives the dark field; this gives it room and round
// corners. Once per display, for every window's hint.
void style_hints(GdkDisplay* display) {
  if (g_object_get_data(G_OBJECT(display), kHintClass)) return;
  auto css = Ref<GtkCssProvider>::adopt(gtk_css_provider_new());
  constexpr const char* kStyle =
      ".husk-full-screen-hint { padding: 12px 24px; border-radius: 12px; }";
#if GTK_CHECK_VERSION(4, 12, 0)
  gtk_css_provider_load_from_string(css.get(), kStyle);
#else
  gtk_css_provider_load_from_data(css.get(), kStyle, -1);
#endif
  gtk_style_context_add_provider_for_display(display, GTK_STYLE_PROVIDER(css.get()),
                                             GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_set_data(G_OBJECT(display), kHintClass, GINT_TO_POINTER(1));
}

}  // namespace

FullScreenHint::FullScreenHint(GtkWindow* window, WebKitWebView* view, const std::string& text) {
  GtkWidget* overlay = gtk_overlay_new();
  gtk_overlay_set_child(GTK_OVERLAY(overlay), GTK_WIDGET(view));
  GtkWidget* label = gtk_label_new(text.c_str());
  // The theme's style for text over content: light on a dark rounded field.
  gtk_widget_add_css_class(label, "osd");
  gtk_widget_add_css_class(label, "title-4");
  gtk_widget_add_css_class(label, kHintClass);
  style_hints(gtk_widget_get_display(label));
  gtk_widget_set_halign(label, GTK_ALIGN_CENTER);
  gtk_widget_set_valign(label, GTK_ALIGN_START);
  gtk_widget_set_margin_top(label, 48);
  for (auto padding : {gtk_widget_set_margin_start, gtk_widget_set_margin_end}) padding(label, 24);
  // Clicks and keys pass to the page below.
  gtk_widget_set_can_target(label, FALSE);
  gtk_widget_set_focusable(label, FALSE);
  gtk_widget_set_visible(label, FALSE);
  gtk_overlay_add_overlay(GTK_OVERLAY(overlay), label);
  gtk_window_set_child(window, overlay);
  label_.set(label);
}

FullScreenHint::~FullScreenHint() { stop_timer(); }

void FullScreenHint::show() {
  auto label = label_.lock();
  if (!label) return;
  stop_timer();
  gtk_widget_set_visible(label.get(), TRUE);
  const auto shown = std::chrono::duration_cast<std::chrono::milliseconds>(kFullScreenHintShown);
  timer_ = g_timeout_add(static_cast<guint>(shown.count()), on_shown_long_enough, this);
}

void FullScreenHint::hide() {
  stop_timer();
  if (auto label = label_.lock()) gtk_widget_set_visible(label.get(), FALSE);
}

gboolean FullScreenHint::on_shown_long_enough(gpointer self) {
  auto* hint = static_cast<FullScreenHint*>(self);
  hint->timer_ = 0;  // this source ends with the return
  hint->hide();
  return G_SOURCE_REMOVE;
}

void FullScreenHint::stop_timer() {
  if (timer_) g_source_remove(timer_);
  timer_ = 0;
}

}  // namespace husk::gtk
