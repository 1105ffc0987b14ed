#include "husk/gtk/dispatcher.hpp"

#include <glib.h>

namespace husk::gtk {

void run_on_main(std::function<void()> work) {
  // An idle source at default priority: attaching wakes the loop from any
  // thread, and sources of equal priority run in the order they were added.
  g_autoptr(GSource) source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(
      source,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      new std::function<void()>(std::move(work)),
      [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
  g_source_attach(source, nullptr);
}

}  // namespace husk::gtk
