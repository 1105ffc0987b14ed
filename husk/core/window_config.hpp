/*
 * Plain data that describes one window and its web view before they are made.
 * AppHost::open_webview takes a WindowConfig, refuses it if its label is in use, and hands it to a
 * new WebviewHost. Each field of it has a default or is an optional, so a config needs to set just
 * what differs. An empty optional means that nothing was set, which is not the same as false or 0.
 * The struct is an aggregate, so designated initialisers must follow the declared order.
 */
#pragma once
// The settings of one window and its web view, fields in their declared order.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "husk/core/url.hpp"

namespace husk {

// Where a web view starts: an external address, a path of the local page
// bundle, or an address of a custom scheme.
struct WebviewUrl {
  // Says how to read value and must be changed along with it: an https address put in value alone
  // would still be marked App.
  enum class Kind { External, App, CustomProtocol } kind = Kind::App;
  std::string value = "index.html";  // bundle path for App, the URL text otherwise
  bool operator==(const WebviewUrl&) const = default;
};

enum class Theme { Light, Dark };
enum class TitleBarStyle { Visible, Transparent, Overlay };
enum class ScrollBarStyle { Default, FluentOverlay };
enum class BackgroundThrottling { Disabled, Suspend, Throttle };

struct Position {
  double x = 0, y = 0;
};
struct Margin {
  // Unsigned whole numbers, unlike the doubles of Position: a -1 stored here wraps to 4294967295.
  std::uint32_t width = 0, height = 0;
};
struct Color {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
};
struct WindowEffects {};  // no effect is configured by this program

// Kept by hand: the fields are numbered in their declared order.
// clang-format off
struct WindowConfig {
  // Key of the web view in AppHost's table: a second config left at "main" is refused while the
  // first window is there.
  std::string label = "main";                                       // 1
  bool create = true;                                               // 2
  WebviewUrl url;                                                   // 3
  std::optional<std::string> user_agent;                            // 4
  bool drag_drop_enabled = true;                                    // 5
  bool center = false;                                              // 6
  // Each coordinate can be set without the other, and 0 is a set value, so test has_value() and
  // not the number.
  std::optional<double> x;                                          // 7
  std::optional<double> y;                                          // 8
  double width = 800;                                               // 9
  double height = 600;                                              // 10
  std::optional<double> min_width;                                  // 11
  std::optional<double> min_height;                                 // 12
  std::optional<double> max_width;                                  // 13
  std::optional<double> max_height;                                 // 14
  // Three cases: nothing set, a bool, or a Margin. An optional that holds false is still engaged,
  // so look inside before taking it for a yes.
  std::optional<std::variant<bool, Margin>> prevent_overflow;       // 15
  bool resizable = true;                                            // 16
  bool maximizable = true;                                          // 17
  bool minimizable = true;                                          // 18
  bool closable = true;                                             // 19
  std::string title = "Husk App";                                   // 20
  bool fullscreen = false;                                          // 21
  bool focus = true;                                                // 22
  bool focusable = true;                                            // 23
  bool transparent = false;                                         // 24
  bool maximized = false;                                           // 25
  bool visible = true;                                              // 26
  bool decorations = true;                                          // 27
  bool always_on_bottom = false;                                    // 28
  bool always_on_top = false;                                       // 29
  bool visible_on_all_workspaces = false;                           // 30
  bool content_protected = false;                                   // 31
  bool skip_taskbar = false;                                        // 32
  std::optional<std::string> window_classname;                      // 33
  // Theme has no neutral enumerator; an empty optional leaves the choice open.
  std::optional<Theme> theme;                                       // 34
  TitleBarStyle title_bar_style = TitleBarStyle::Visible;           // 35
  std::optional<Position> traffic_light_position;                   // 36
  bool hidden_title = false;                                        // 37
  bool accept_first_mouse = false;                                  // 38
  std::optional<std::string> tabbing_identifier;                    // 39
  std::optional<std::string> additional_browser_args;               // 40
  bool shadow = true;                                               // 41
  // The type has no members, so all this can tell is whether it was set.
  std::optional<WindowEffects> window_effects;                      // 42
  bool incognito = false;                                           // 43
  std::optional<std::string> parent;                                // 44
  // Held in parts, not as text; parse_url sets the port only when the address writes one.
  std::optional<Url> proxy_url;                                     // 45
  bool zoom_hotkeys_enabled = false;                                // 46
  bool browser_extensions_enabled = false;                          // 47
  bool use_https_scheme = false;                                    // 48
  // Three states: the optional itself tells whether a choice was made, the bool inside which one.
  std::optional<bool> devtools;                                     // 49
  std::optional<Color> background_color;                            // 50
  std::optional<BackgroundThrottling> background_throttling;        // 51
  bool javascript_disabled = false;                                 // 52
  bool allow_link_preview = true;                                   // 53
  bool disable_input_accessory_view = false;                        // 54
  std::optional<std::string> data_directory;                        // 55
  // The array fixes the length at 16 bytes; the optional, not some special byte value, tells that
  // none was given.
  std::optional<std::array<std::uint8_t, 16>> data_store_identifier; // 56
  ScrollBarStyle scroll_bar_style = ScrollBarStyle::Default;        // 57
};
// clang-format on

}  // namespace husk
