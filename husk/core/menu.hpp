#pragma once
// The default menu bar as data: what the shell shows when the program brings
// no menu of its own, and the rules for showing labels. Key equivalents are
// written in Command/Option terms, as modifier bits and a key; each backend
// turns them, and the rest of this model, into its own toolkit's terms
// (husk/gtk/menu_layout.hpp). No GTK here.
#include <cstdint>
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

// prefix + name with white space trimmed at both ends: ("Hide ", "") -> "Hide".
std::string named_label(std::string_view prefix, std::string_view app_name);

}  // namespace husk
