#pragma once
// The layout of the default menu bar in GTK's terms: which action each item
// triggers, the accelerator strings ("<Control>q") its key equivalent
// becomes, labels in GTK's mnemonic syntax, and which items this platform
// has no use for. Pure data and strings, no GTK calls, so it is tested
// without a display; menu_bar.cpp turns the result into a GMenu.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "husk/core/menu.hpp"

namespace husk::gtk {

// The stored label in GTK's mnemonic syntax: "C&lose" -> "C_lose", "&&" -> "&",
// and a literal "_" doubled so that it is not taken for a mnemonic.
std::string gtk_mnemonic_label(std::string_view stored);

// A key equivalent as a GTK accelerator: Command and Meta become Control,
// Alt stays Alt, Control and Shift stay themselves.
std::string gtk_accelerator(const KeyEquivalent& key);

// The accelerator of an item, if it has one. Full screen takes F11, the
// Linux convention, because Control-Command-F would collapse onto Ctrl+F.
std::optional<std::string> gtk_accelerator(const MenuItem& item);

// The action an item triggers ("app.quit", "win.copy", ...), or nothing for
// items that have no counterpart here (Services, Hide Others).
std::optional<std::string> gtk_action(const MenuItem& item);

struct MenuLayout {
  struct Item {
    std::string label;   // GTK mnemonic syntax
    std::string action;  // detailed action name
    bool operator==(const Item&) const = default;
  };
  struct Submenu {
    std::string title;  // with "_" escaped
    std::string id;
    // Separators split items into sections; empty sections are dropped.
    std::vector<std::vector<Item>> sections;
  };

  std::vector<Submenu> menus;
  std::map<std::string, std::vector<std::string>> accels;  // action -> accelerators
};

MenuLayout lay_out_menu_bar(const MenuBar& bar);

}  // namespace husk::gtk
