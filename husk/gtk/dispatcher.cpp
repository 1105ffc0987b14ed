#include "husk/gtk/dispatcher.hpp"

#include <glib.h>

#include <memory>

#include "husk/gtk/gobject_ref.hpp"

namespace husk::gtk {

void run_on_main(std::function<void()> work) {
  using Work = std::function<void()>;
  // An idle source at default priority: attaching wakes the loop from any
  // thread, and sources of equal priority run in the order they were added.
  // The work belongs to the source, which frees it once run, or unrun if the
  // loop's context goes first.
  g_autoptr(GSource) source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(
      source,
      [](gpointer data) -> gboolean {
        (*static_cast<Work*>(data))();
        return G_SOURCE_REMOVE;
      },
      give_payload(std::make_unique<Work>(std::move(work))), free_payload<Work>);
  g_source_attach(source, nullptr);
}

}  // namespace husk::gtk
