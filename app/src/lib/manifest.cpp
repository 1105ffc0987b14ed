/*
 * Assembles the manifest from build constants, embedded data and the access grant, returning at
 * the first value that does not resolve. The home page URL is parsed first because the window is
 * made from it; the version and the authority follow, each able to end the work with a Failure.
 * The icon and the page bundle come last and have no failure check, so a caller gets either a
 * filled manifest or a reason.
 */
#include "lib/manifest.hpp"

#include <cstdint>

#include "lib/access.hpp"
#include "lib/build_config.hpp"
#include "lib/bundle.hpp"
#include "lib/main_window.hpp"
#include "zelt/embedded.hpp"

namespace zelt {
namespace {

constexpr const char* kProductName = "Quillon";

husk::WindowConfig main_window(const husk::Url& home) {
  husk::WindowConfig window;
  window.label = kMainWindow;
  window.url = {husk::WebviewUrl::Kind::External, home.to_string()};
  window.title = "Quillonnet";
  window.width = 1280;
  window.height = 800;
  return window;
}

void set_bundle(husk::BundleConfig& bundle) {
  bundle.active = true;
  bundle.targets = "all";
  bundle.icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns",
                  "icons/icon.ico"};
}

// The size is fixed here and not read from the data, so the embedded pixels must be a 32 by 32
// RGBA image: 32 * 32 * 4 = 4096 bytes.
husk::Icon window_icon() {
  const auto* pixels = reinterpret_cast<const std::uint8_t*>(window_icon_rgba.data());
  return {{pixels, window_icon_rgba.size()}, 32, 32};
}

}  // namespace

husk::Result<husk::Manifest> program_manifest() {
  husk::Manifest m;
  auto home = husk::parse_url(build::home_url);
  if (!home)
    return husk::Failure{"invalid home page URL \"" + std::string(build::home_url) +
                         "\": " + home.error()};
  m.config.app.windows.push_back(main_window(*home));

  // Security and application flags keep their defaults: no content security
  // policy, brownfield pattern, no global bridge object, no tray icon.
  m.config.build.frontend_dist = husk::FrontendDist{husk::FrontendDist::Kind::Directory, "../src"};
  set_bundle(m.config.bundle);
  m.config.identity.product_name = kProductName;
  m.config.identity.version = std::string(build::version);
  m.config.identity.identifier = std::string(build::app_id);

  // The identity above takes the version as text; the package takes it parsed, so a malformed one
  // fails here.
  auto version = husk::parse_version(build::version);
  if (!version)
    return husk::Failure{"invalid version \"" + std::string(build::version) +
                         "\": " + version.error()};
  m.package = {kProductName, *version, "you", "A Husk App", "zelt"};

  auto authority = access_authority();
  if (!authority) return husk::Failure{authority.error()};
  m.authority = *authority;
  m.default_window_icon = window_icon();
  m.assets = local_bundle();
  return m;
}

}  // namespace zelt
