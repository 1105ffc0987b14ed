#pragma once
// The default menu bar as data: what the shell shows when the program brings
// no menu of its own, the rules for showing labels, and how key equivalents
// (written in Command/Option terms) become Linux accelerators. No GTK here:
// each backend renders this model its own way.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "husk/core/manifest.hpp"

namespace husk {

inline constexpr std::string_view WINDOW_MENU_ID = "__husk_window_menu__";
inline constexpr std::string_view HELP_MENU_ID = "__husk_help_menu__";

// Modifier keys of a key equivalent. Alt is the key labelled Option on a
// Mac keyboard; Meta counts as Command.
enum class Modifier : std::uint8_t { Command = 1, Shift = 2, Alt = 4, Control = 8, Meta = 16 };

struct KeyEquivalent {
  std::uint8_t modifiers = 0;  // Modifier bits
  std::string key;             // a lower-case letter

  bool has(Modifier m) const { return modifiers & static_cast<std::uint8_t>(m); }
  bool operator==(const KeyEquivalent&) const = default;
};

// Standard actions, named after the selectors they stand for.
enum class StandardAction {
  hide,
  hideOtherApplications,
  terminate,
  performClose,
  undo,
  redo,
  cut,
  copy,
  paste,
  selectAll,
  toggleFullScreen,
  performMiniaturize,
  performZoom,
};

// "hide:", "performClose:", ...
std::string_view selector(StandardAction action);

struct MenuItem {
  // Standard items send their action to whatever has the focus; Services is
  // filled by the system; About opens the About panel.
  enum class Kind { Standard, Separator, Services, About };
  Kind kind = Kind::Standard;
  std::string id;     // generated; nothing looks it up
  std::string label;  // stored form, "&" marks the mnemonic
  std::optional<KeyEquivalent> key;
  std::optional<StandardAction> action;  // Standard items only
  bool enabled = true;
};

struct Submenu {
  std::string title;
  std::string id;
  std::vector<MenuItem> items;
  bool enabled = true;
  // Items are never greyed out by the system, whether or not anything can
  // take their action at the moment.
  bool auto_enables_items = false;
};

struct AboutMetadata {
  std::optional<std::string> name, version, short_version;
  std::optional<std::vector<std::string>> authors;
  std::optional<std::string> comments, copyright, license, website, website_label, credits;
  std::optional<Icon> icon;
};

struct MenuBar {
  std::vector<Submenu> menus;
  AboutMetadata about;
};

// The default menu bar for this manifest. `app_name` is the name the system
// reports for the running application (used in About, Hide and Quit); the
// application menu's title is the manifest's product name.
MenuBar default_menu_bar(const Manifest& manifest, std::string_view app_name);

// The product name of the manifest, falling back to the package name.
std::string product_name(const Manifest& manifest);

// "&&" shows as "&", any other "&" is dropped: "C&lose Window" -> "Close Window".
std::string display_label(std::string_view stored);

// The stored label in GTK's mnemonic syntax: "C&lose" -> "C_lose", "&&" -> "&",
// and a literal "_" doubled so that it is not taken for a mnemonic.
std::string gtk_mnemonic_label(std::string_view stored);

// prefix + name with white space trimmed at both ends: ("Hide ", "") -> "Hide".
std::string named_label(std::string_view prefix, std::string_view app_name);

// ---- Linux rendering ----

// A key equivalent as a GTK accelerator: Command and Meta become Control,
// Alt stays Alt, Control and Shift stay themselves.
std::string linux_accelerator(const KeyEquivalent& key);

// The accelerator of an item on Linux, if it has one. Full screen takes F11,
// the Linux convention, because Control-Command-F would collapse onto Ctrl+F.
std::optional<std::string> linux_accelerator(const MenuItem& item);

// The action an item triggers on Linux ("app.quit", "win.copy", ...), or
// nothing for items that have no Linux counterpart (Services, Hide Others).
std::optional<std::string> linux_action(const MenuItem& item);

struct LinuxMenuItem {
  std::string label;   // GTK mnemonic syntax
  std::string action;  // detailed action name
  bool operator==(const LinuxMenuItem&) const = default;
};

struct LinuxSubmenu {
  std::string title;  // with "_" escaped
  std::string id;
  // Separators split items into sections; empty sections are dropped.
  std::vector<std::vector<LinuxMenuItem>> sections;
};

struct LinuxMenuBar {
  std::vector<LinuxSubmenu> menus;
  std::map<std::string, std::vector<std::string>> accels;  // action -> accelerators
};

LinuxMenuBar linux_menu_bar(const MenuBar& bar);

}  // namespace husk
