// The default menu bar: its contents, its label rules and its layout in GTK's
// terms (the GTK backend's pure half: actions, accelerators, mnemonic labels).
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <set>

#include "fixtures.hpp"
#include "husk/core/menu.hpp"
#include "husk/gtk/menu_layout.hpp"

namespace {

using fixtures::program_manifest;
using husk::KeyEquivalent;
using husk::MenuItem;
using husk::Modifier;
using husk::gtk::gtk_accelerator;
using husk::gtk::gtk_mnemonic_label;
using husk::gtk::lay_out_menu_bar;
using husk::gtk::MenuLayout;
using Kind = husk::MenuItem::Kind;

// Joins the modifiers into the one byte a KeyEquivalent is built from. The order of the list makes
// no difference, and an empty list gives 0, a key without modifiers.
std::uint8_t bits(std::initializer_list<Modifier> list) {
  std::uint8_t b = 0;
  for (Modifier m : list) b |= static_cast<std::uint8_t>(m);
  return b;
}

// Writes the modifiers in a fixed order, so the expected tables must spell them the same way:
// Shift with Command and "z" reads "Shift-Command-z", never "Command-Shift-z". An item without a
// key reads "none".
std::string describe(const std::optional<KeyEquivalent>& key) {
  if (!key) return "none";
  std::string text;
  if (key->has(Modifier::Control)) text += "Control-";
  if (key->has(Modifier::Alt)) text += "Option-";
  if (key->has(Modifier::Shift)) text += "Shift-";
  if (key->has(Modifier::Command)) text += "Command-";
  if (key->has(Modifier::Meta)) text += "Meta-";
  return text + key->key;
}

// Names an item by what it does. Only a Standard item gets past the switch, to be named by the
// selector of its action; if it has no action, the text returned matches no row of the table, so
// the comparison fails without an empty optional being read.
std::string describe(const MenuItem& item) {
  switch (item.kind) {
    case Kind::Separator:
      return "separator";
    case Kind::Services:
      return "services";
    case Kind::About:
      return "about";
    case Kind::Standard:
      break;
  }
  return item.action ? std::string(husk::selector(*item.action)) : "standard without action";
}

// Every menu and item of the default menu bar, in order.
TEST(DefaultMenu, MenusAndItemsInOrder) {
  // The last two columns are in the form the describe() overloads give, so items can be compared
  // as plain text.
  struct Row {
    const char* menu;
    const char* label;
    const char* key;
    const char* action;
  };
  const Row rows[] = {
      {"Quillon", "About Quillon", "none", "about"},
      {"Quillon", "", "none", "separator"},
      {"Quillon", "Services", "none", "services"},
      {"Quillon", "", "none", "separator"},
      {"Quillon", "Hide Quillon", "Command-h", "hide:"},
      {"Quillon", "Hide Others", "Option-Command-h", "hideOtherApplications:"},
      {"Quillon", "", "none", "separator"},
      {"Quillon", "Quit Quillon", "Command-q", "terminate:"},
      {"File", "C&lose Window", "Command-w", "performClose:"},
      {"Edit", "Undo", "Command-z", "undo:"},
      {"Edit", "Redo", "Shift-Command-z", "redo:"},
      {"Edit", "", "none", "separator"},
      {"Edit", "Cu&t", "Command-x", "cut:"},
      {"Edit", "&Copy", "Command-c", "copy:"},
      {"Edit", "&Paste", "Command-v", "paste:"},
      {"Edit", "Select &All", "Command-a", "selectAll:"},
      {"View", "Toggle Full Screen", "Control-Command-f", "toggleFullScreen:"},
      {"Window", "&Minimize", "Command-m", "performMiniaturize:"},
      {"Window", "Zoom", "none", "performZoom:"},
      {"Window", "", "none", "separator"},
      {"Window", "C&lose Window", "Command-w", "performClose:"},
  };
  const husk::MenuBar bar = husk::default_menu_bar(program_manifest(), "Quillon");

  using Line = std::array<std::string, 4>;
  // Titles are gathered apart from the rows because a menu without items, such as Help, adds no
  // row and would go unnoticed.
  std::vector<std::string> titles;
  std::vector<Line> actual, wanted;
  for (const auto& menu : bar.menus) {
    titles.push_back(menu.title);
    for (const auto& item : menu.items)
      actual.push_back({menu.title, item.label, describe(item.key), describe(item)});
  }
  for (const Row& row : rows) wanted.push_back({row.menu, row.label, row.key, row.action});
  EXPECT_EQ(titles,
            (std::vector<std::string>{"Quillon", "File", "Edit", "View", "Window", "Help"}));
  // Stops the test when the counts differ, since the loop below indexes both lists up to the
  // wanted size.
  ASSERT_EQ(actual.size(), wanted.size());
  for (std::size_t i = 0; i < wanted.size(); ++i) EXPECT_EQ(actual[i], wanted[i]) << "row " << i;
}

TEST(DefaultMenu, IdsEnablingAndCreationOrder) {
  const husk::MenuBar bar = husk::default_menu_bar(program_manifest(), "Quillon");
  ASSERT_EQ(bar.menus.size(), 6u);
  EXPECT_EQ(bar.menus[4].id, husk::WINDOW_MENU_ID);
  EXPECT_EQ(bar.menus[5].id, husk::HELP_MENU_ID);
  EXPECT_EQ(husk::WINDOW_MENU_ID, "__husk_window_menu__");
  EXPECT_EQ(husk::HELP_MENU_ID, "__husk_help_menu__");
  EXPECT_TRUE(bar.menus[5].items.empty());

  // Generated ids are unique, never one of the looked-up ids, and count up in
  // the order things are created: the Window menu's items before the rest.
  auto serial = [](const std::string& id) { return std::stoi(id.substr(id.rfind('_') + 1)); };
  // Menu ids and item ids go into the same set, so an item that shares its id with a menu is
  // caught as well as two items that share one.
  std::set<std::string> seen;
  // Both start beyond what is expected, so the first id seen replaces them. The serial is the
  // number after the last underscore; it is taken of items only, as "__husk_window_menu__" has
  // nothing after its last underscore and std::stoi would throw.
  int last_window_item = 0, first_other_item = 1 << 30;
  for (const auto& menu : bar.menus) {
    EXPECT_TRUE(menu.enabled) << menu.title;
    EXPECT_FALSE(menu.auto_enables_items) << menu.title;
    EXPECT_TRUE(seen.insert(menu.id).second) << menu.id;
    for (const auto& item : menu.items) {
      EXPECT_TRUE(item.enabled) << item.label;
      EXPECT_TRUE(seen.insert(item.id).second) << item.id;
      if (menu.id == husk::WINDOW_MENU_ID)
        last_window_item = std::max(last_window_item, serial(item.id));
      else
        first_other_item = std::min(first_other_item, serial(item.id));
    }
  }
  // The largest serial in the Window menu lies below the smallest elsewhere, which orders the two
  // groups without fixing any number: 1 to 4 for the Window items and 5 upwards for the others
  // would pass.
  EXPECT_LT(last_window_item, first_other_item);
}

TEST(DefaultMenu, AboutMetadataFromTheManifest) {
  // Each case edits its own copy of the manifest through change, then lists what the About data
  // should hold. An unset optional means that the field must be absent, not empty.
  struct Case {
    const char* name;
    void (*change)(husk::Manifest&);
    std::string product, version;
    std::optional<std::string> copyright;
    std::optional<std::vector<std::string>> authors;
  };
  const Case cases[] = {
      {"as shipped", [](husk::Manifest&) {}, "Quillon", "0.1.0", std::nullopt, std::nullopt},
      {"publisher and copyright",
       [](husk::Manifest& m) {
         m.config.bundle.publisher = "Quillon Ltd";
         m.config.bundle.copyright = "(c) 2024 Quillon Ltd";
       },
       "Quillon", "0.1.0", "(c) 2024 Quillon Ltd", std::vector<std::string>{"Quillon Ltd"}},
      {"no product name: the package name",
       [](husk::Manifest& m) {
         m.config.identity.product_name.reset();
         // The pre-release and build parts must survive into the About version, not only the three
         // numbers.
         m.package.version = *husk::parse_version("1.2.3-beta.1+7");
       },
       "Quillon", "1.2.3-beta.1+7", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    husk::Manifest manifest = program_manifest();
    c.change(manifest);
    // The running name is "x", which no case expects, so a product name in the result can only
    // have come from the manifest.
    const husk::AboutMetadata about = husk::default_menu_bar(manifest, "x").about;
    EXPECT_EQ(about.name, c.product);
    EXPECT_EQ(about.version, c.version);
    EXPECT_EQ(about.copyright, c.copyright);
    EXPECT_EQ(about.authors, c.authors);
    // One check for the remaining optional fields: a single one that is set makes the whole
    // expression true.
    EXPECT_FALSE(about.short_version || about.comments || about.license || about.website ||
                 about.website_label || about.credits || about.icon);
  }
}

// The application menu is titled with the product name; About, Hide and Quit
// carry the name the system reports for the running application.
TEST(DefaultMenu, RunningNameInLabelsProductNameInTitle) {
  struct Case {
    const char* running_name;
    const char* about;
    const char* hide;
    const char* quit;
  };
  // In the last row the three spaces after the verb are one from the label's own prefix and two
  // from the name, while the space and tab at the end are trimmed.
  const Case cases[] = {
      {"Quillon", "About Quillon", "Hide Quillon", "Quit Quillon"},
      {"zelt", "About zelt", "Hide zelt", "Quit zelt"},
      {"", "About", "Hide", "Quit"},
      // Only the ends of the whole label are trimmed, not the seam.
      {"  Spaced Name \t", "About   Spaced Name", "Hide   Spaced Name", "Quit   Spaced Name"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.running_name);
    const husk::MenuBar bar = husk::default_menu_bar(program_manifest(), c.running_name);
    // The positions below follow the order of the default menu with separators counted: About is
    // 0, Hide 4 and Quit 7. An item added before them shifts these numbers.
    const auto& app_menu = bar.menus.at(0);
    EXPECT_EQ(app_menu.title, "Quillon");
    EXPECT_EQ(app_menu.items.at(0).label, c.about);
    EXPECT_EQ(app_menu.items.at(4).label, c.hide);
    EXPECT_EQ(app_menu.items.at(7).label, c.quit);
  }
}

TEST(MenuLabels, ShownFormAndGtkMnemonics) {
  // A stored label marks its mnemonic with "&" and writes a literal one as "&&". The shown form
  // drops the marks, and the GTK form turns the mark into "_".
  struct Case {
    const char* stored;
    const char* shown;
    const char* gtk;
  };
  // In "&&&Save" the first two make a literal "&" and the third marks the S, hence "&_Save". GTK
  // reads a single underscore as a mark, so the one in "my_app" has to be doubled; in "&_x" the
  // underscore is doubled and the mark before it is dropped.
  const Case cases[] = {
      {"C&lose Window", "Close Window", "C_lose Window"},
      {"Select &All", "Select All", "Select _All"},
      {"Undo", "Undo", "Undo"},
      {"Fish && Chips", "Fish & Chips", "Fish & Chips"},
      {"&&&Save", "&Save", "&_Save"},
      {"a&b&c", "abc", "a_bc"},  // GTK takes one mnemonic; the second mark goes
      {"Trailing&", "Trailing", "Trailing"},
      {"my_app &Quit", "my_app Quit", "my__app _Quit"},
      {"&_x", "_x", "__x"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(husk::display_label(c.stored), c.shown) << c.stored;
    EXPECT_EQ(gtk_mnemonic_label(c.stored), c.gtk) << c.stored;
  }
}

TEST(MenuLabels, NamedLabelTrimsBothEnds) {
  struct Case {
    const char* prefix;
    const char* name;
    const char* label;
  };
  // Trimming comes after prefix and name are joined: an empty or blank name also takes the
  // prefix's space with it, while the tab before "Quillon" stays because it is then inside the
  // label.
  const Case cases[] = {
      {"Hide ", "Quillon", "Hide Quillon"},
      {"Hide ", "", "Hide"},
      {"Quit ", "   ", "Quit"},
      {"About ", "\tQuillon\n", "About \tQuillon"},
      {"Quit ", "Two  Words", "Quit Two  Words"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(husk::named_label(c.prefix, c.name), c.label) << c.prefix << "|" << c.name;
}

TEST(MenuLayoutKeys, ModifiersMapOntoGtkAccelerators) {
  struct Case {
    KeyEquivalent key;
    const char* accel;
  };
  // Control is written first, whichever modifiers join it, and Command and Meta both become it.
  const Case cases[] = {
      {{bits({Modifier::Command}), "q"}, "<Control>q"},
      {{bits({Modifier::Meta}), "q"}, "<Control>q"},
      {{bits({Modifier::Control}), "x"}, "<Control>x"},
      {{bits({Modifier::Alt, Modifier::Command}), "h"}, "<Control><Alt>h"},
      {{bits({Modifier::Shift, Modifier::Command}), "z"}, "<Control><Shift>z"},
      {{bits({Modifier::Alt}), "x"}, "<Alt>x"},
      {{bits({Modifier::Shift}), "x"}, "<Shift>x"},
      {{0, "x"}, "x"},
      // Command and Control both land on Ctrl: the pair collapses.
      {{bits({Modifier::Control, Modifier::Command}), "f"}, "<Control>f"},
  };
  for (const auto& c : cases) EXPECT_EQ(gtk_accelerator(c.key), c.accel) << describe(c.key);

  // Which is why full screen does not use its key equivalent here.
  const husk::MenuBar bar = husk::default_menu_bar(program_manifest(), "Quillon");
  // Menu 3 is View and its first item is the full screen toggle. Its Control-Command-f would
  // collapse to "<Control>f" like the last row above, so the overload that takes the whole item
  // answers with F11.
  const MenuItem& full_screen = bar.menus.at(3).items.at(0);
  EXPECT_EQ(gtk_accelerator(full_screen), "F11");
  // An item without a key equivalent has no accelerator at all, which differs from an empty
  // string.
  EXPECT_EQ(gtk_accelerator(bar.menus.at(4).items.at(1)), std::nullopt);  // Zoom
}

TEST(MenuLayout, RenderedBarActionsAndAccelerators) {
  using Items = std::vector<MenuLayout::Item>;
  using Sections = std::vector<Items>;
  const MenuLayout bar = lay_out_menu_bar(husk::default_menu_bar(program_manifest(), "Quillon"));

  // Each inner list is a section: separators become the breaks between sections and are not items
  // themselves. Where leaving out Services empties a section, the section goes too, so the
  // application menu has three and not four. Help keeps its title with no sections.
  const std::pair<const char*, Sections> expected[] = {
      {"Quillon",
       {{{"About Quillon", "app.about"}},
        {{"Hide Quillon", "app.hide"}},  // Services and Hide Others are left out
        {{"Quit Quillon", "app.quit"}}}},
      {"File", {{{"C_lose Window", "win.close"}}}},
      {"Edit",
       {{{"Undo", "win.undo"}, {"Redo", "win.redo"}},
        {{"Cu_t", "win.cut"},
         {"_Copy", "win.copy"},
         {"_Paste", "win.paste"},
         {"Select _All", "win.select-all"}}}},
      {"View", {{{"Toggle Full Screen", "win.toggle-fullscreen"}}}},
      {"Window",
       {{{"_Minimize", "win.minimize"}, {"Zoom", "win.zoom"}}, {{"C_lose Window", "win.close"}}}},
      {"Help", {}},
  };
  // Stops here on a mismatch, because the loop and the id check after it index the menus by
  // position.
  ASSERT_EQ(bar.menus.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(bar.menus[i].title, expected[i].first);
    EXPECT_EQ(bar.menus[i].sections, expected[i].second) << expected[i].first;
  }
  // The id has to come through the layout unchanged, so that the Window menu can still be told
  // apart from the others.
  EXPECT_EQ(bar.menus[4].id, husk::WINDOW_MENU_ID);

  // Accelerators belong to actions and not to items: Close Window stands in both File and Window,
  // yet "win.close" has one entry. About and Zoom have no key and so no entry.
  const std::map<std::string, std::vector<std::string>> accels = {
      {"app.hide", {"<Control>h"}},        {"app.quit", {"<Control>q"}},
      {"win.close", {"<Control>w"}},       {"win.undo", {"<Control>z"}},
      {"win.redo", {"<Control><Shift>z"}}, {"win.cut", {"<Control>x"}},
      {"win.copy", {"<Control>c"}},        {"win.paste", {"<Control>v"}},
      {"win.select-all", {"<Control>a"}},  {"win.toggle-fullscreen", {"F11"}},
      {"win.minimize", {"<Control>m"}},
  };
  EXPECT_EQ(bar.accels, accels);
}

// The name reaches the bar by two ways, the manifest for the title and the running name for the
// labels, so both are given an underscore and both must come out doubled.
TEST(MenuLayout, UnderscoresInTheProductNameAreNotMnemonics) {
  husk::Manifest manifest = program_manifest();
  manifest.config.identity.product_name = "My_App";
  const MenuLayout bar = lay_out_menu_bar(husk::default_menu_bar(manifest, "My_App"));
  EXPECT_EQ(bar.menus.at(0).title, "My__App");
  // Section 2 holds Quit alone, after the sections of About and Hide.
  EXPECT_EQ(bar.menus.at(0).sections.at(2).at(0).label, "Quit My__App");
}

}  // namespace
