/*
 * Answers the shell's own commands from tables that map a command name to a function.
 * builtin_groups wraps each table in a plugin whose handler looks the name up, runs the function
 * and responds before it returns. Window commands go through on_window, which finds the sender's
 * window afresh for each call, while the app commands read the manifest and need no window. The
 * handlers keep the app by reference and no other state between calls.
 */
#include "husk/gtk/builtin_commands.hpp"

#include <functional>
#include <map>

#include "husk/core/gate.hpp"
#include "husk/gtk/app_host.hpp"
#include "husk/gtk/webview_host.hpp"
#include "husk/gtk/window_state.hpp"

namespace husk::gtk {
namespace {

// The version of the shell itself, reported by "husk_version".
constexpr const char* kShellVersion = "0.1.0";

using Command = std::function<Answer(AppHost&, const Invoke&)>;
using CommandTable = std::map<std::string, Command>;

// The window that holds the sending web view now, or nothing.
Ref<GtkWindow> window_of(AppHost& app, const Invoke& invoke) {
  // Looked up by label at the time of the call, so a web view that has gone gives an empty
  // reference instead of a dangling pointer, and on_window turns that into an error.
  auto webview = app.webview(invoke.request.webview_label);
  return webview ? webview->window() : Ref<GtkWindow>();
}

// Runs `read` on the sender's window; an error when it has gone.
Command on_window(std::function<nlohmann::json(GtkWindow*)> read) {
  return [read = std::move(read)](AppHost& app, const Invoke& invoke) {
    auto window = window_of(app, invoke);
    if (!window) return Answer::error("window not found");
    return Answer::success(read(window.get()));
  };
}

// GTK measures widgets in logical pixels; multiplying by the scale factor gives device pixels. A
// window of 800 by 600 at scale 2 is reported as 1600 by 1200.
nlohmann::json size_of(GtkWindow* window) {
  const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window));
  return {{"width", gtk_widget_get_width(GTK_WIDGET(window)) * scale},
          {"height", gtk_widget_get_height(GTK_WIDGET(window)) * scale}};
}

// GTK's yes-or-no getters return gboolean, which is an int. The `!= 0` makes it a bool, so the
// page receives true or false and not 1 or 0.
CommandTable window_commands() {
  return {
      {"title", on_window([](GtkWindow* w) {
         // A window without a title gives a null pointer, which must not be made into a JSON
         // string; the page gets an empty string.
         return nlohmann::json(gtk_window_get_title(w) ? gtk_window_get_title(w) : "");
       })},
      {"is_maximized",
       on_window([](GtkWindow* w) { return nlohmann::json(gtk_window_is_maximized(w) != 0); })},
      {"is_fullscreen",
       on_window([](GtkWindow* w) { return nlohmann::json(gtk_window_is_fullscreen(w) != 0); })},
      {"is_focused",
       on_window([](GtkWindow* w) { return nlohmann::json(gtk_window_is_active(w) != 0); })},
      {"is_visible", on_window([](GtkWindow* w) {
         return nlohmann::json(gtk_widget_get_visible(GTK_WIDGET(w)) != 0);
       })},
      {"is_decorated",
       on_window([](GtkWindow* w) { return nlohmann::json(gtk_window_get_decorated(w) != 0); })},
      {"is_resizable",
       on_window([](GtkWindow* w) { return nlohmann::json(gtk_window_get_resizable(w) != 0); })},
      {"scale_factor", on_window([](GtkWindow* w) {
         return nlohmann::json(gtk_widget_get_scale_factor(GTK_WIDGET(w)));
       })},
      {"inner_size", on_window(size_of)},
      {"internal_toggle_maximize", on_window([](GtkWindow* w) {
         toggle_maximized(w);
         return nlohmann::json();
       })},
  };
}

CommandTable app_commands() {
  // Wraps a reader of the manifest as a command. It ignores the request, so it answers even when
  // the sender's window has gone.
  auto identity = [](std::function<std::string(const Manifest&)> field) -> Command {
    return [field = std::move(field)](AppHost& app, const Invoke&) {
      return Answer::success(field(app.manifest()));
    };
  };
  return {
      {"name", identity([](const Manifest& m) { return m.package.name; })},
      {"version", identity([](const Manifest& m) { return m.package.version.to_string(); })},
      {"identifier", identity([](const Manifest& m) { return m.config.identity.identifier; })},
      {"husk_version", identity([](const Manifest&) { return std::string(kShellVersion); })},
  };
}

CommandTable webview_commands() {
  return {
      {"get_all_webviews",
       [](AppHost& app, const Invoke&) {
         // Made an array from the start: a default JSON value is null, and with no web views the
         // page would get null and not an empty list.
         nlohmann::json list = nlohmann::json::array();
         for (const auto& webview : app.webviews())
           list.push_back({{"windowLabel", webview->window_label}, {"label", webview->label}});
         return Answer::success(std::move(list));
       }},
  };
}

// Page script collects data that native code queued for it by channel id.
// Nothing in this application queues any, so every fetch finds nothing.
CommandTable channel_commands() {
  return {
      {"fetch",
       [](AppHost&, const Invoke& invoke) {
         // Null when the body holds something other than JSON; the id then stays null, as it does
         // for JSON that is not an object or has no "id".
         const auto* args = std::get_if<nlohmann::json>(&invoke.request.body);
         const nlohmann::json id =
             args && args->is_object() ? args->value("id", nlohmann::json()) : nullptr;
         // dump() writes the id as JSON, whatever its type: {"id": 7} ends the text with "channel
         // 7", a string id keeps its quotes, and a missing one reads "null".
         return Answer::error("no data queued for channel " + id.dump());
       }},
  };
}

Plugin group(AppHost& app, std::string name, CommandTable commands) {
  Plugin plugin;
  plugin.name = std::move(name);
  // The table moves into the handler and lives as long as it does. False means the name is not in
  // this group, and `invoke` is then left unanswered; true means the answer has already been
  // given.
  plugin.handle = [&app, commands = std::move(commands)](Invoke& invoke,
                                                         const std::string& command) {
    auto it = commands.find(command);
    if (it == commands.end()) return false;
    invoke.respond(it->second(app, invoke));
    return true;
  };
  return plugin;
}

}  // namespace

std::vector<Plugin> builtin_groups(AppHost& app) {
  // In the order of dispatch; no tray group.
  std::vector<Plugin> groups;
  // With an empty table the group still exists under its name, but its handler returns false for
  // every command.
  groups.push_back(group(app, "path", {}));
  groups.push_back(group(app, "event", {}));
  groups.push_back(group(app, "window", window_commands()));
  groups.push_back(group(app, "webview", webview_commands()));
  groups.push_back(group(app, "app", app_commands()));
  groups.push_back(group(app, "resources", {}));
  groups.push_back(group(app, "image", {}));
  groups.push_back(group(app, "menu", {}));
  groups.push_back(group(app, kChannelPlugin, channel_commands()));
  return groups;
}

}  // namespace husk::gtk
