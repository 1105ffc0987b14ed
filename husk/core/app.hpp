#pragma once
// The shell's public interface: what a program built on it calls. The
// definitions live in the platform backend (husk/gtk on Linux).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>

#include "husk/core/command.hpp"
#include "husk/core/manifest.hpp"
#include "husk/core/notifications.hpp"
#include "husk/core/result.hpp"
#include "husk/core/shell_texts.hpp"

namespace husk {

// The platform backend's side of the handles below: the application, and
// one web view with its window. Defined by the backend (husk/gtk on Linux).
class AppHost;
class WebviewHost;

// A handle to a web view that may be copied and used from any thread.
class Webview {
 public:
  explicit Webview(std::shared_ptr<WebviewHost> shared) : shared_(std::move(shared)) {}
  const std::string& label() const;
  // Label of the window that holds the web view now.
  std::string window_label() const;
  // Hands a script to the web view's top-level document; runs on the main
  // thread. Returns false only when the event loop has gone. Safe from any thread.
  bool eval(std::string script) const;

 private:
  std::shared_ptr<WebviewHost> shared_;
};

// A plugin: a name under which its commands are dispatched ("plugin:<name>|cmd"),
// an optional page script added to every document, and its hooks.
struct Plugin {
  std::string name;
  std::string page_script;
  std::function<void(App&)> initialise;  // while the application is built
  // Claims a command of this plugin (name after the bar) or answers false.
  std::function<bool(Invoke&, const std::string& command)> handle;
};

// Events of the run loop handed to the program's callback.
enum class RunEvent { Ready, ExitRequested, Exit };

// On failure, the reason is the text the process stops with.
using SetupHook = std::function<Status(App&)>;
using RunEventCallback = std::function<void(App&, RunEvent)>;

class App {
 public:
  explicit App(std::shared_ptr<AppHost> shared) : shared_(std::move(shared)) {}
  const Manifest& manifest() const;
  std::optional<Webview> get_webview(std::string_view label) const;

  // Managed state, one value per type, set while the application is built.
  template <class T>
  void manage(std::shared_ptr<T> value) {
    manage_any(typeid(T), std::move(value));
  }
  template <class T>
  std::shared_ptr<T> state() const {
    return std::static_pointer_cast<T>(state_any(typeid(T)));
  }

  // Takes over the calling (main) thread until the application exits, then
  // ends the process with the exit status. Never returns.
  [[noreturn]] void run(RunEventCallback on_event);

 private:
  void manage_any(std::type_index type, std::shared_ptr<void> value);
  std::shared_ptr<void> state_any(std::type_index type) const;
  std::shared_ptr<AppHost> shared_;
};

class Builder {
 public:
  Builder();
  ~Builder();
  Builder(Builder&&) noexcept;
  Builder& plugin(Plugin plugin);
  Builder& invoke_handler(CommandHandler handler);
  Builder& setup(SetupHook hook);
  // The words of the shell's prompt and error pages; English ones by default.
  Builder& texts(ShellTexts texts);
  // The sites whose pages may show desktop notifications; none by default.
  Builder& notifying_sites(NotifyingSites sites);
  // Builds the application; the error is the reason, to be shown after
  // "error while running husk application: ".
  Result<App> build(Manifest manifest);

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

}  // namespace husk
