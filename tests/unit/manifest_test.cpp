// The program's manifest as built at start-up, and the window record's defaults.
#include <gtest/gtest.h>

#include "fixtures.hpp"
#include "lib/build_config.hpp"

namespace {

using fixtures::program_manifest;

// One row per window-record field that differs between the program's window
// and a record built only from defaults, plus the fields that must not differ.
TEST(Manifest, MainWindowAgainstDefaults) {
  // `w` refers into `m`, so the manifest has to stay alive for the whole test.
  const husk::Manifest m = program_manifest();
  // This has to stop the test when it fails, because the next line reads the first window.
  ASSERT_EQ(m.config.app.windows.size(), 1u);
  const husk::WindowConfig& w = m.config.app.windows[0];
  const husk::WindowConfig d;

  struct Row {
    const char* field;
    std::string ours, defaults;
  };
  // Numbers are turned into text so that all fields fit one row type; `std::to_string` writes a
  // floating-point value with six decimals, so 1280 becomes "1280.000000".
  const Row rows[] = {
      {"label", w.label, d.label},
      {"title", w.title, d.title},
      {"width", std::to_string(w.width), std::to_string(d.width)},
      {"height", std::to_string(w.height), std::to_string(d.height)},
      {"url", w.url.value, d.url.value},
  };
  // Runs parallel to `rows`: entry i holds our value first and the default second. A row added
  // above needs its pair here at the same position, since the loop takes its length from `rows`
  // alone.
  const std::pair<std::string, std::string> expected[] = {
      {"main", "main"},
      {"Quillonnet", "Husk App"},
      {"1280.000000", "800.000000"},
      {"800.000000", "600.000000"},
      {"https://www.quillon.net/", "index.html"}};
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    EXPECT_EQ(rows[i].ours, expected[i].first) << rows[i].field;
    EXPECT_EQ(rows[i].defaults, expected[i].second) << rows[i].field;
  }
  // The two url texts alone don't show how they are read: ours is an external address, the default
  // a file of the app.
  EXPECT_EQ(w.url.kind, husk::WebviewUrl::Kind::External);
  EXPECT_EQ(d.url.kind, husk::WebviewUrl::Kind::App);

  // Everything else is the default.
  husk::WindowConfig same = w;
  // Puts the fields that are meant to differ back to their defaults. The label needs no reset,
  // because the table above already expects "main" on both sides.
  same.url = d.url, same.title = d.title, same.width = d.width, same.height = d.height;
  // These switches are expected to be on; the next group has to be off. One failure in a group
  // does not say which field caused it.
  EXPECT_TRUE(same.create && same.drag_drop_enabled && same.resizable && same.maximizable &&
              same.minimizable && same.closable && same.focus && same.focusable && same.visible &&
              same.decorations && same.shadow && same.allow_link_preview);
  EXPECT_FALSE(same.center || same.fullscreen || same.transparent || same.maximized ||
               same.always_on_bottom || same.always_on_top || same.visible_on_all_workspaces ||
               same.content_protected || same.skip_taskbar || same.hidden_title ||
               same.accept_first_mouse || same.incognito || same.zoom_hotkeys_enabled ||
               same.browser_extensions_enabled || same.use_https_scheme ||
               same.javascript_disabled || same.disable_input_accessory_view);
  // Optional fields convert to true when they hold a value, even if that value is 0 or false, so
  // this checks that none of them is set.
  EXPECT_FALSE(same.user_agent || same.x || same.y || same.min_width || same.max_height ||
               same.prevent_overflow || same.theme || same.devtools || same.data_directory ||
               same.data_store_identifier || same.proxy_url || same.parent);
  EXPECT_EQ(same.title_bar_style, husk::TitleBarStyle::Visible);
  EXPECT_EQ(same.scroll_bar_style, husk::ScrollBarStyle::Default);
}

TEST(Manifest, IdentityPackageAndSettings) {
  const husk::Manifest m = program_manifest();
  EXPECT_EQ(m.config.identity.product_name, "Quillon");
  // The build's project version, the one the package carries too.
  EXPECT_EQ(m.config.identity.version, std::string(zelt::build::version));
  // The build's application id, the one the desktop's files are named after.
  EXPECT_EQ(m.config.identity.identifier, std::string(zelt::build::app_id));
  EXPECT_EQ(m.package.name, "Quillon");
  EXPECT_EQ(m.package.version.to_string(), zelt::build::version);
  EXPECT_EQ(m.package.authors, "you");
  EXPECT_EQ(m.package.description, "A Husk App");
  EXPECT_EQ(m.package.crate_name, "zelt");

  EXPECT_FALSE(m.config.app.with_global_bridge);
  EXPECT_FALSE(m.config.security.csp.has_value());
  EXPECT_EQ(m.config.security.pattern, "brownfield");
  // The next two lines dereference this optional, so an empty one must end the test here.
  ASSERT_TRUE(m.config.build.frontend_dist);
  EXPECT_EQ(m.config.build.frontend_dist->kind, husk::FrontendDist::Kind::Directory);
  EXPECT_EQ(m.config.build.frontend_dist->value, "../src");
  const std::vector<std::string> icons = {"icons/32x32.png", "icons/128x128.png",
                                          "icons/128x128@2x.png", "icons/icon.icns",
                                          "icons/icon.ico"};
  // The vectors are compared whole, so the order of the icons counts as well as their names.
  EXPECT_EQ(m.config.bundle.icons, icons);
  EXPECT_TRUE(m.config.plugins.empty());
  EXPECT_FALSE(m.app_icon.has_value());
  EXPECT_EQ(m.default_window_icon.width, 32u);
  EXPECT_EQ(m.default_window_icon.height, 32u);
  // Four bytes per pixel: 32 x 32 x 4 = 4096 bytes. A wrong stride or a cut-off image would show
  // here even with the right width and height.
  EXPECT_EQ(m.default_window_icon.rgba.size(), 32u * 32u * 4u);
}

}  // namespace
