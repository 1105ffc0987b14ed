/*
 * Plain data records, nested from Manifest down: Config gathers the settings by area, and the
 * package record, icons and shared objects stand beside it. Optionals mark what was left unset, so
 * a reader must bring its own fallback, as product_name in menu.cpp does with the package name.
 * The records check nothing themselves, and the defaults here are what a field holds until it is
 * filled in.
 */
#pragma once
// The application manifest: the compiled-in, read-only record of who the
// application is and how the shell runs it.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "husk/core/semver.hpp"
#include "husk/core/window_config.hpp"

namespace husk {

// Declared only, which is enough for the shared pointers in Manifest; code that looks inside must
// include the named header.
class AssetBundle;  // husk/core/assets.hpp
class Authority;    // husk/core/acl.hpp

struct Icon {
  // A view, not a copy: the pixels must outlive each Icon that refers to them. A 32 by 32 icon
  // takes 32 * 32 * 4 = 4096 bytes.
  std::span<const std::uint8_t> rgba;  // rows from the top, 4 bytes a pixel
  std::uint32_t width = 0, height = 0;
};

struct IdentityConfig {
  std::optional<std::string> product_name;
  std::optional<std::string> version;
  std::string identifier;
  std::optional<std::string> schema;
  std::optional<std::string> main_binary_name;
};

struct AppConfig {
  std::vector<WindowConfig> windows;
  bool tray_icon = false;  // no tray icon record is supported
  bool macos_private_api = false;
  bool with_global_bridge = false;
  bool enable_gtk_app_id = false;
};

// A content security policy: one text, or directive name -> sources.
using Csp = std::variant<std::string, std::map<std::string, std::vector<std::string>>>;

struct AssetProtocolConfig {
  std::vector<std::string> scope;  // allowed paths
  bool enable = false;
};

struct SecurityConfig {
  std::optional<Csp> csp;
  std::optional<Csp> dev_csp;
  bool freeze_prototype = false;
  // Holds a bool or a list, so a reader must check which one before taking it; left alone, it is
  // the bool true.
  std::variant<bool, std::vector<std::string>> dangerous_disable_asset_csp_modification = true;
  AssetProtocolConfig asset_protocol;
  std::string pattern = "brownfield";
  std::vector<std::string> capabilities;
  std::optional<std::map<std::string, std::string>> headers;
};

struct FrontendDist {
  enum class Kind { Url, Directory, Files } kind = Kind::Directory;
  std::string value;
};

struct BuildConfig {
  std::optional<FrontendDist> frontend_dist;
  std::optional<std::string> dev_url;
  std::optional<std::string> runner;
  std::optional<std::string> before_dev_command, before_build_command, before_bundle_command;
  // An absent list and an empty one are different values here.
  std::optional<std::vector<std::string>> features;
  bool remove_unused_commands = false;
  std::vector<std::string> additional_watch_folders;
};

struct AndroidBundleConfig {
  unsigned min_sdk_version = 24;
  std::optional<unsigned> version_code;
  bool auto_increment_version_code = false;
};

struct BundleConfig {
  bool active = true;
  std::string targets = "all";
  bool create_updater_artifacts = false;
  std::vector<std::string> icons;
  std::optional<std::string> publisher, homepage, copyright, license, category;
  std::optional<std::string> short_description, long_description;
  bool use_local_tools_dir = false;
  AndroidBundleConfig android;  // other platform sections keep their defaults
};

struct Config {
  IdentityConfig identity;
  AppConfig app;
  SecurityConfig security;
  BuildConfig build;
  BundleConfig bundle;
  std::map<std::string, nlohmann::json> plugins;
};

struct PackageInfo {
  std::string name;
  // The about metadata in menu.cpp takes its version from here, not from IdentityConfig.
  Version version;
  std::string authors;
  std::string description;
  std::string crate_name;
};

struct Manifest {
  Config config;
  PackageInfo package;
  Icon default_window_icon;
  std::optional<Icon> app_icon;
  std::shared_ptr<const AssetBundle> assets;
  std::shared_ptr<const Authority> authority;
  std::optional<std::string> global_bridge_scripts;
};

}  // namespace husk
