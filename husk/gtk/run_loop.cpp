// The run loop of the GTK backend: the ready step on the first activation,
// how a later start is answered, and how a failure takes the windows down.
#include "husk/core/stop.hpp"
#include "husk/gtk/app_host.hpp"

namespace husk {

int AppHost::run(RunEventCallback on_event) {
  on_event_ = std::move(on_event);
  const gulong activated = g_signal_connect(gapp(), "activate", G_CALLBACK(on_activate), this);
  register_or_run_alone();
  loop_running_ = true;
  // No arguments: the program takes no command line.
  const int status = g_application_run(G_APPLICATION(gapp()), 0, nullptr);
  loop_running_ = false;
  g_signal_handler_disconnect(gapp(), activated);
  App handle(shared_from_this());
  if (on_event_) on_event_(handle, RunEvent::Exit);
  return status;
}

void AppHost::on_activate(GApplication*, gpointer self) {
  static_cast<AppHost*>(self)->ready_step();
}

void AppHost::ready_step() {
  if (ready_) {
    // A later start of the program handed over to us: show what we have.
    if (GtkWindow* w = gtk_application_get_active_window(gapp())) gtk_window_present(w);
    return;
  }
  ready_ = true;
  for (const auto& config : manifest().config.app.windows) {
    if (!config.create) continue;
    if (Status opened = open_webview(config); !opened)
      stop("Failed to setup app: " + opened.error());
  }
  App handle(shared_from_this());
  if (config_.setup)
    if (Status done = config_.setup(handle); !done) stop(done.error());
  if (on_event_) on_event_(handle, RunEvent::Ready);
}

void AppHost::stop(const std::string& text) {
  // No window may stay on screen: take them down before the process ends.
  stop_process(text, [this] {
    for (GList* w = gtk_application_get_windows(gapp()); w; w = gtk_application_get_windows(gapp()))
      gtk_window_destroy(GTK_WINDOW(w->data));
  });
}

// One instance per session where the session bus lets us own our name. A
// bus that refuses it (a sandbox, a strict policy) is no reason not to run:
// the program then runs on its own, as it does without a session bus.
void AppHost::register_or_run_alone() {
  GApplication* application = G_APPLICATION(gapp());
  if (g_application_register(application, nullptr, nullptr)) return;
  g_application_set_flags(application, G_APPLICATION_NON_UNIQUE);
  g_autoptr(GError) error = nullptr;
  if (!g_application_register(application, nullptr, &error))
    stop(std::string("failed to register the application: ") + error->message);
}

}  // namespace husk
