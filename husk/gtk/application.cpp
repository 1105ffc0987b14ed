// Builder and App of the GTK backend: building the application, and the
// handles through which the program reaches it.
#include <unistd.h>

#include <cstdio>

#include "husk/core/display_attempts.hpp"
#include "husk/gtk/app_host.hpp"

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

// What the builder gathers is what the application is built from.
struct Builder::Parts {
  AppHost::Config config;
};

Builder::Builder() : parts_(std::make_unique<Parts>()) {}
Builder::~Builder() = default;
Builder::Builder(Builder&&) noexcept = default;

Builder& Builder::plugin(Plugin plugin) {
  parts_->config.plugins.push_back(std::move(plugin));
  return *this;
}

Builder& Builder::invoke_handler(CommandHandler handler) {
  parts_->config.handler = std::move(handler);
  return *this;
}

Builder& Builder::setup(SetupHook hook) {
  parts_->config.setup = std::move(hook);
  return *this;
}

Builder& Builder::texts(ShellTexts texts) {
  parts_->config.texts = std::move(texts);
  return *this;
}

Builder& Builder::notifying_sites(NotifyingSites sites) {
  parts_->config.notifying_sites = std::move(sites);
  return *this;
}

Result<App> Builder::build(Manifest manifest) {
  AppHost::prepare_toolkit();
  if (!gtk_init_check())
    return Failure{"failed to initialize GTK: cannot open display: tried " +
                   describe_display_attempts(display_environment())};
  parts_->config.manifest = std::move(manifest);
  auto host = std::make_shared<AppHost>(std::move(parts_->config));
  if (Status started = host->start(); !started) return Failure{started.error()};
  App app(host);
  for (const auto& plugin : host->plugins())
    if (plugin.initialise) plugin.initialise(app);
  return app;
}

const Manifest& App::manifest() const { return shared_->manifest(); }

std::optional<Webview> App::get_webview(std::string_view label) const {
  auto webview = shared_->webview(label);
  if (!webview) return std::nullopt;
  return Webview(std::move(webview));
}

void App::manage_any(std::type_index type, std::shared_ptr<void> value) {
  shared_->manage(type, std::move(value));
}

std::shared_ptr<void> App::state_any(std::type_index type) const { return shared_->state(type); }

void App::run(RunEventCallback on_event) {
  const int status = shared_->run(std::move(on_event));
  std::fflush(nullptr);
  // Threads of the program (the re-injection loop) are never joined; end
  // the process without running destructors under their feet.
  _exit(status);
}

}  // namespace husk
