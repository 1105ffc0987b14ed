// How the default menu bar maps onto a GTK application: which action each
// item triggers, which accelerator it gets, and which items have no use here.
#include "husk/gtk/menu_layout.hpp"

#include <algorithm>

namespace husk::gtk {
namespace {

std::optional<std::string> standard_action_name(StandardAction action) {
  switch (action) {
    // Linux has no application hiding: Hide minimizes instead, and there are
    // no other applications' windows for us to hide.
    case StandardAction::hide:
      return "app.hide";
    case StandardAction::hideOtherApplications:
      return std::nullopt;
    case StandardAction::terminate:
      return "app.quit";
    case StandardAction::performClose:
      return "win.close";
    case StandardAction::undo:
      return "win.undo";
    case StandardAction::redo:
      return "win.redo";
    case StandardAction::cut:
      return "win.cut";
    case StandardAction::copy:
      return "win.copy";
    case StandardAction::paste:
      return "win.paste";
    case StandardAction::selectAll:
      return "win.select-all";
    case StandardAction::toggleFullScreen:
      return "win.toggle-fullscreen";
    case StandardAction::performMiniaturize:
      return "win.minimize";
    case StandardAction::performZoom:
      return "win.zoom";
  }
  return std::nullopt;
}

std::string escape_underscores(std::string_view text) {
  std::string out;
  for (char c : text) out += c == '_' ? std::string("__") : std::string(1, c);
  return out;
}

}  // namespace

std::string gtk_mnemonic_label(std::string_view stored) {
  std::string out;
  bool marked = false;  // GTK takes the first mnemonic only; later marks are dropped
  for (std::size_t i = 0; i < stored.size(); ++i) {
    char c = stored[i];
    if (c == '_') {
      out += "__";
    } else if (c != '&') {
      out += c;
    } else if (i + 1 < stored.size() && stored[i + 1] == '&') {
      out += '&';
      ++i;
    } else if (!marked && i + 1 < stored.size() && stored[i + 1] != '_') {
      out += '_';
      marked = true;
    }
  }
  return out;
}

std::string gtk_accelerator(const KeyEquivalent& key) {
  std::string accel;
  if (key.has(Modifier::Command) || key.has(Modifier::Meta) || key.has(Modifier::Control))
    accel += "<Control>";
  if (key.has(Modifier::Alt)) accel += "<Alt>";
  if (key.has(Modifier::Shift)) accel += "<Shift>";
  return accel + key.key;
}

std::optional<std::string> gtk_accelerator(const MenuItem& item) {
  if (item.action == StandardAction::toggleFullScreen) return "F11";
  if (!item.key) return std::nullopt;
  return gtk_accelerator(*item.key);
}

std::optional<std::string> gtk_action(const MenuItem& item) {
  switch (item.kind) {
    case MenuItem::Kind::About:
      return "app.about";
    case MenuItem::Kind::Services:
      return std::nullopt;  // the system's own menu
    case MenuItem::Kind::Separator:
      return std::nullopt;
    case MenuItem::Kind::Standard:
      break;
  }
  return item.action ? standard_action_name(*item.action) : std::nullopt;
}

MenuLayout lay_out_menu_bar(const MenuBar& bar) {
  MenuLayout out;
  for (const Submenu& menu : bar.menus) {
    MenuLayout::Submenu rendered{escape_underscores(menu.title), menu.id, {{}}};
    for (const MenuItem& item : menu.items) {
      if (item.kind == MenuItem::Kind::Separator) {
        if (!rendered.sections.back().empty()) rendered.sections.emplace_back();
        continue;
      }
      auto action = gtk_action(item);
      if (!action) continue;
      rendered.sections.back().push_back({gtk_mnemonic_label(item.label), *action});
      // Close Window sits in two menus under one action: one accelerator entry.
      if (auto accel = gtk_accelerator(item)) {
        auto& accels = out.accels[*action];
        if (std::find(accels.begin(), accels.end(), *accel) == accels.end())
          accels.push_back(*accel);
      }
    }
    if (rendered.sections.back().empty()) rendered.sections.pop_back();
    out.menus.push_back(std::move(rendered));
  }
  return out;
}

}  // namespace husk::gtk
