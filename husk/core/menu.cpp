/*
 * Builds the default menu bar as plain data and prepares its label texts. default_menu_bar makes
 * one Factory and passes it through the menu builders, so they share one id counter and the order
 * of creation decides the numbers. Actions are stored as enum values, which selector turns into
 * selector names; labels are stored with & marks, which display_label takes out.
 */
#include "husk/core/menu.hpp"

#include <algorithm>

namespace husk {
namespace {

// Joins the modifiers with OR into one byte, so listing one twice changes nothing.
constexpr std::uint8_t mods(std::initializer_list<Modifier> list) {
  std::uint8_t bits = 0;
  for (Modifier m : list) bits |= static_cast<std::uint8_t>(m);
  return bits;
}

KeyEquivalent command(std::string key) { return {mods({Modifier::Command}), std::move(key)}; }

// Hands out the ids that nothing looks up, in the order menus are created.
class IdSource {
 public:
  // Counts before use, so the first id is husk_menu_1.
  std::string next() { return "husk_menu_" + std::to_string(++count_); }

 private:
  int count_ = 0;
};

// Pass it by reference: a copy would carry its own counter and hand out the same ids again.
struct Factory {
  IdSource ids;

  MenuItem standard(std::string label, std::optional<KeyEquivalent> key, StandardAction action) {
    return {MenuItem::Kind::Standard, ids.next(), std::move(label), std::move(key), action};
  }
  MenuItem separator() { return {MenuItem::Kind::Separator, ids.next(), {}, {}, {}}; }
  MenuItem services() { return {MenuItem::Kind::Services, ids.next(), "Services", {}, {}}; }
  MenuItem about(std::string label) {
    return {MenuItem::Kind::About, ids.next(), std::move(label), {}, {}};
  }
  // The items are made before this body runs, so a generated submenu id is numbered after theirs.
  // A fixed id uses up no number.
  Submenu submenu(std::string title, std::vector<MenuItem> items, std::string id = {}) {
    if (id.empty()) id = ids.next();
    return {std::move(title), std::move(id), std::move(items)};
  }
};

AboutMetadata about_metadata(const Manifest& manifest) {
  AboutMetadata about;
  about.name = product_name(manifest);
  about.version = manifest.package.version.to_string();
  about.copyright = manifest.config.bundle.copyright;
  // The publisher becomes the sole author; the package's own authors text is not used.
  if (manifest.config.bundle.publisher)
    about.authors = std::vector<std::string>{*manifest.config.bundle.publisher};
  return about;
}

Submenu window_menu(Factory& f) {
  std::vector<MenuItem> items;
  items.push_back(f.standard("&Minimize", command("m"), StandardAction::performMiniaturize));
  items.push_back(f.standard("Zoom", std::nullopt, StandardAction::performZoom));
  items.push_back(f.separator());
  items.push_back(f.standard("C&lose Window", command("w"), StandardAction::performClose));
  return f.submenu("Window", std::move(items), std::string(WINDOW_MENU_ID));
}

// title heads the menu, while app_name goes into the About, Hide and Quit labels; the two may
// differ.
Submenu application_menu(Factory& f, const std::string& title, std::string_view app_name) {
  std::vector<MenuItem> items;
  items.push_back(f.about(named_label("About ", app_name)));
  items.push_back(f.separator());
  items.push_back(f.services());
  items.push_back(f.separator());
  items.push_back(f.standard(named_label("Hide ", app_name), command("h"), StandardAction::hide));
  items.push_back(f.standard("Hide Others",
                             KeyEquivalent{mods({Modifier::Alt, Modifier::Command}), "h"},
                             StandardAction::hideOtherApplications));
  items.push_back(f.separator());
  items.push_back(
      f.standard(named_label("Quit ", app_name), command("q"), StandardAction::terminate));
  return f.submenu(title, std::move(items));
}

Submenu edit_menu(Factory& f) {
  std::vector<MenuItem> items;
  items.push_back(f.standard("Undo", command("z"), StandardAction::undo));
  items.push_back(f.standard("Redo", KeyEquivalent{mods({Modifier::Shift, Modifier::Command}), "z"},
                             StandardAction::redo));
  items.push_back(f.separator());
  items.push_back(f.standard("Cu&t", command("x"), StandardAction::cut));
  items.push_back(f.standard("&Copy", command("c"), StandardAction::copy));
  items.push_back(f.standard("&Paste", command("v"), StandardAction::paste));
  items.push_back(f.standard("Select &All", command("a"), StandardAction::selectAll));
  return f.submenu("Edit", std::move(items));
}

}  // namespace

std::string_view selector(StandardAction action) {
  // Without a default case a compiler can warn when a new action has no selector; a value outside
  // the enum gets the empty result. The trailing colon belongs to the name: in Objective-C it
  // marks a selector that takes an argument.
  switch (action) {
    case StandardAction::hide:
      return "hide:";
    case StandardAction::hideOtherApplications:
      return "hideOtherApplications:";
    case StandardAction::terminate:
      return "terminate:";
    case StandardAction::performClose:
      return "performClose:";
    case StandardAction::undo:
      return "undo:";
    case StandardAction::redo:
      return "redo:";
    case StandardAction::cut:
      return "cut:";
    case StandardAction::copy:
      return "copy:";
    case StandardAction::paste:
      return "paste:";
    case StandardAction::selectAll:
      return "selectAll:";
    case StandardAction::toggleFullScreen:
      return "toggleFullScreen:";
    case StandardAction::performMiniaturize:
      return "performMiniaturize:";
    case StandardAction::performZoom:
      return "performZoom:";
  }
  return {};
}

std::string product_name(const Manifest& manifest) {
  // A product name that is set but empty is kept; only an absent one falls back to the package
  // name.
  return manifest.config.identity.product_name.value_or(manifest.package.name);
}

MenuBar default_menu_bar(const Manifest& manifest, std::string_view app_name) {
  MenuBar bar;
  bar.about = about_metadata(manifest);
  // Each call starts a fresh counter, so the ids repeat from call to call: the window menu's four
  // items take husk_menu_1 to husk_menu_4.
  Factory f;
  // Window and Help first: they carry the ids the system looks up.
  Submenu window = window_menu(f);
  Submenu help = f.submenu("Help", {}, std::string(HELP_MENU_ID));
  Submenu app = application_menu(f, product_name(manifest), app_name);
  Submenu file =
      f.submenu("File", {f.standard("C&lose Window", command("w"), StandardAction::performClose)});
  Submenu edit = edit_menu(f);
  Submenu view = f.submenu(
      "View", {f.standard("Toggle Full Screen",
                          KeyEquivalent{mods({Modifier::Control, Modifier::Command}), "f"},
                          StandardAction::toggleFullScreen)});
  // The order in the bar, which differs from the order of creation. Rearranging this list leaves
  // the ids alone; rearranging the calls above renumbers them.
  bar.menus = {std::move(app),  std::move(file),   std::move(edit),
               std::move(view), std::move(window), std::move(help)};
  return bar;
}

// A single & is dropped and a double one stands for a real one: "C&lose Window" becomes "Close
// Window" and "A && B" becomes "A & B". A single & at the end vanishes too.
std::string display_label(std::string_view stored) {
  std::string out;
  for (std::size_t i = 0; i < stored.size(); ++i) {
    if (stored[i] != '&') {
      out += stored[i];
    } else if (i + 1 < stored.size() && stored[i + 1] == '&') {
      out += '&';
      ++i;
    }
  }
  return out;
}

// The trimming covers an empty app name: "About " with nothing after it gives "About".
std::string named_label(std::string_view prefix, std::string_view app_name) {
  std::string text = std::string(prefix) + std::string(app_name);
  auto space = [](unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  auto first = std::find_if_not(text.begin(), text.end(), space);
  auto last = std::find_if_not(text.rbegin(), text.rend(), space).base();
  // For text of nothing but spaces, first lands at the end and last at the beginning, so the
  // comparison fails and the result is empty.
  return first < last ? std::string(first, last) : std::string();
}

}  // namespace husk
