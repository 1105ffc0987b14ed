// Builder and App of the GTK backend: building the application, the ready
// step, the run loop and how the process ends.
#include <unistd.h>

#include <cstdio>

#include "husk/core/display_attempts.hpp"
#include "husk/core/stop.hpp"
#include "husk/gtk/app_host.hpp"
#include "husk/gtk/builtin_commands.hpp"
#include "husk/gtk/menu_bar.hpp"
#include "husk/gtk/webview_host.hpp"

namespace husk {
namespace {

std::optional<std::string> env_value(const char* name) {
  const char* value = g_getenv(name);
  return value ? std::optional<std::string>(value) : std::nullopt;
}

DisplayEnvironment display_environment() {
  return {env_value("GDK_BACKEND"), env_value("WAYLAND_DISPLAY"), env_value("XDG_RUNTIME_DIR"),
          env_value("DISPLAY")};
}

}  // namespace

struct Builder::Parts {
  std::vector<Plugin> plugins;
  CommandHandler handler;
  SetupHook setup;
  ShellTexts texts;
};

Builder::Builder() : parts_(std::make_unique<Parts>()) {}
Builder::~Builder() = default;
Builder::Builder(Builder&&) noexcept = default;

Builder& Builder::plugin(Plugin plugin) {
  parts_->plugins.push_back(std::move(plugin));
  return *this;
}

Builder& Builder::invoke_handler(CommandHandler handler) {
  parts_->handler = std::move(handler);
  return *this;
}

Builder& Builder::setup(SetupHook hook) {
  parts_->setup = std::move(hook);
  return *this;
}

Builder& Builder::texts(ShellTexts texts) {
  parts_->texts = std::move(texts);
  return *this;
}

Result<App> Builder::build(Manifest manifest) {
  AppHost::prepare_toolkit();
  if (!gtk_init_check())
    return Failure{"failed to initialize GTK: cannot open display: tried " +
                   describe_display_attempts(display_environment())};
  auto shared = std::make_shared<AppHost>();
  shared->manifest = std::move(manifest);
  shared->handler = std::move(parts_->handler);
  shared->setup = std::move(parts_->setup);
  shared->texts = std::move(parts_->texts);
  const std::string& id = shared->manifest.config.identity.identifier;
  if (!g_application_id_is_valid(id.c_str()))
    return Failure{"invalid application identifier " + id};
  // Uniqueness on the session bus: a second start hands over to the first.
  shared->gapp = gtk_application_new(id.c_str(), G_APPLICATION_DEFAULT_FLAGS);
  // The desktop entry and the theme icons are named after the application
  // id too: windows named the same way are matched to them by task switchers.
  gtk_window_set_default_icon_name(id.c_str());

  if (Status started = shared->start_engine(); !started) return Failure{started.error()};

  gtk::install_menu_bar(*shared);
  gtk::register_builtin_groups(*shared);
  for (auto& plugin : parts_->plugins) shared->plugins.push_back(std::move(plugin));
  App app(shared);
  for (auto& plugin : shared->plugins)
    if (plugin.initialise) plugin.initialise(app);
  return app;
}

const Manifest& App::manifest() const { return shared_->manifest; }

std::optional<Webview> App::get_webview(std::string_view label) const {
  auto it = shared_->webviews.find(std::string(label));
  if (it == shared_->webviews.end()) return std::nullopt;
  return Webview(it->second);
}

void App::manage_any(std::type_index type, std::shared_ptr<void> value) {
  shared_->states.try_emplace(type, std::move(value));
}

std::shared_ptr<void> App::state_any(std::type_index type) const {
  auto it = shared_->states.find(type);
  return it == shared_->states.end() ? nullptr : it->second;
}

namespace {

[[noreturn]] void stop(AppHost& app, const std::string& text) {
  // No window may stay on screen: take them down before the process ends.
  stop_process(text, [&app] {
    for (GList* w = gtk_application_get_windows(app.gapp); w;
         w = gtk_application_get_windows(app.gapp))
      gtk_window_destroy(GTK_WINDOW(w->data));
  });
}

void ready_step(GApplication*, gpointer data) {
  auto& app = *static_cast<AppHost*>(data);
  if (!app.webviews.empty()) {
    // A later start of the program handed over to us: show what we have.
    if (GtkWindow* w = gtk_application_get_active_window(app.gapp)) gtk_window_present(w);
    return;
  }
  for (const auto& config : app.manifest.config.app.windows) {
    if (!config.create) continue;
    if (app.webviews.count(config.label))
      stop(app, "Failed to setup app: a window labelled " + config.label + " exists");
    auto webview = std::make_shared<WebviewHost>(app, config);
    app.webviews[config.label] = webview;
    webview->start(config);
  }
  App handle{std::shared_ptr<AppHost>(std::shared_ptr<AppHost>{}, &app)};
  if (app.setup)
    if (Status done = app.setup(handle); !done) stop(app, done.error());
  if (app.on_event) app.on_event(handle, RunEvent::Ready);
}

// One instance per session where the session bus lets us own our name. A
// bus that refuses it (a sandbox, a strict policy) is no reason not to run:
// the program then runs on its own, as it does without a session bus.
void register_or_run_alone(AppHost& app) {
  GApplication* gapp = G_APPLICATION(app.gapp);
  if (g_application_register(gapp, nullptr, nullptr)) return;
  g_application_set_flags(gapp, G_APPLICATION_NON_UNIQUE);
  g_autoptr(GError) error = nullptr;
  if (!g_application_register(gapp, nullptr, &error))
    stop(app, std::string("failed to register the application: ") + error->message);
}

}  // namespace

void App::run(RunEventCallback on_event) {
  shared_->on_event = std::move(on_event);
  g_signal_connect(shared_->gapp, "activate", G_CALLBACK(ready_step), shared_.get());
  register_or_run_alone(*shared_);
  shared_->loop_running = true;
  // No arguments: the program takes no command line.
  int status = g_application_run(G_APPLICATION(shared_->gapp), 0, nullptr);
  shared_->loop_running = false;
  if (shared_->on_event) shared_->on_event(*this, RunEvent::Exit);
  std::fflush(nullptr);
  // Threads of the program (the re-injection loop) are never joined; end
  // the process without running destructors under their feet.
  _exit(status);
}

}  // namespace husk
