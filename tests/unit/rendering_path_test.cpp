/*
 * Runs the graphics probe and the path choice together: device node names and an optional
 * software-GL setting become facts, and the facts become Lean or Accelerated. Node names come from
 * a temporary folder built for each table row, so the results do not depend on the machine's own
 * devices. Further tables pin the parsing of the boolean setting and the environment the lean path
 * gives for several GTK 4 minor versions.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "husk/core/rendering_path.hpp"

namespace {

namespace fs = std::filesystem;
using husk::RenderingPath;

// A stand-in for /dev/dri holding the named (empty) files.
class DriFolder {
 public:
  explicit DriFolder(const std::vector<std::string>& nodes) {
    // The counter keeps folders apart within one process: with seed 0 the first two end in "0-0"
    // and "0-1", so no row sees another's nodes.
    path_ = fs::temp_directory_path() /
            ("husk-dri-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
             std::to_string(counter_++));
    fs::create_directories(path_);
    // The temporary stream closes at the end of the statement, so every node is on disk before the
    // constructor returns.
    for (const auto& node : nodes) std::ofstream(path_ / node).put('\n');
  }
  ~DriFolder() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }

 private:
  static inline int counter_ = 0;
  fs::path path_;
};

struct ProbeCase {
  const char* what;
  std::vector<std::string> nodes;
  // Unset (nullopt) and set to an empty string are distinct inputs; the table covers both.
  std::optional<std::string_view> always_software;
  RenderingPath expected;
};

TEST(RenderingPath, PicksTheLeanPathOnlyWithoutAUsableGpu) {
  const ProbeCase cases[] = {
      {"a GPU", {"card0", "renderD128"}, std::nullopt, RenderingPath::Accelerated},
      {"a second GPU only", {"card1", "renderD129"}, std::nullopt, RenderingPath::Accelerated},
      {"no device at all", {}, std::nullopt, RenderingPath::Lean},
      {"a display controller without GPU", {"card0"}, std::nullopt, RenderingPath::Lean},
      {"a name that merely resembles a node",
       {"by-path", "xrenderD128"},
       std::nullopt,
       RenderingPath::Lean},
      {"software GL forced over a GPU", {"renderD128"}, "1", RenderingPath::Lean},
      {"software GL explicitly not forced", {"renderD128"}, "0", RenderingPath::Accelerated},
      {"an empty setting", {"renderD128"}, "", RenderingPath::Accelerated},
  };
  for (const auto& c : cases) {
    // Must outlive the probe below, since its destructor deletes the folder at the end of each
    // iteration.
    DriFolder dri(c.nodes);
    auto facts = husk::probe_graphics(dri.path(), c.always_software);
    EXPECT_EQ(husk::choose_rendering_path(facts), c.expected) << c.what;
  }
}

TEST(RenderingPath, AMissingDeviceFolderMeansNoGpu) {
  // An exception for the absent folder would fail the test too: the probe has to report it as
  // plain facts.
  auto facts = husk::probe_graphics("/nonexistent/husk-test/dri", std::nullopt);
  EXPECT_FALSE(facts.has_render_node);
  EXPECT_EQ(husk::choose_rendering_path(facts), RenderingPath::Lean);
}

TEST(RenderingPath, ReadsMesaBooleansLikeMesa) {
  // Letter case is ignored, but the whole value must match: " 1" is not trimmed and "truex" is not
  // cut to "true".
  const std::pair<std::optional<std::string_view>, bool> cases[] = {
      {"1", true},   {"true", true},   {"TRUE", true},        {"y", true}, {"Yes", true},
      {"0", false},  {"false", false}, {"no", false},         {"", false}, {"2", false},
      {" 1", false}, {"truex", false}, {std::nullopt, false},
  };
  for (const auto& [value, expected] : cases)
    EXPECT_EQ(husk::mesa_env_true(value), expected) << (value ? std::string(*value) : "(unset)");
}

// Each GTK release reads only its own spelling of the GL switch: a wrong one
// is ignored and the toolkit sets up GL at start-up after all.
TEST(RenderingPath, TellsEachToolkitReleaseToLeaveGlAloneInItsOwnWords) {
  using Settings = std::vector<std::pair<std::string, std::string>>;
  const std::pair<std::string, std::string> renderer{"GSK_RENDERER", "cairo"};
  const std::pair<std::string, std::string> engine{"WEBKIT_DISABLE_DMABUF_RENDERER", "1"};
  const std::pair<std::string, std::string> mesa{"LIBGL_ALWAYS_SOFTWARE", "1"};
  const std::pair<unsigned, Settings> cases[] = {
      {8, {renderer, {"GDK_DEBUG", "gl-disable"}, engine, mesa}},   // Debian 12
      {14, {renderer, {"GDK_DEBUG", "gl-disable"}, engine, mesa}},  // the last with GDK_DEBUG
      {16, {renderer, {"GDK_DISABLE", "gl"}, engine, mesa}},        // the first with GDK_DISABLE
      {18, {renderer, {"GDK_DISABLE", "gl"}, engine, mesa}},        // Debian 13
      {24, {renderer, {"GDK_DISABLE", "gl"}, engine, mesa}},        // Debian 14
  };
  for (const auto& [minor, expected] : cases) {
    // Vector equality compares position by position, so the order of the settings is pinned along
    // with their contents.
    Settings got;
    for (const auto& [name, value] : husk::lean_path_environment(minor))
      got.emplace_back(name, value);
    EXPECT_EQ(got, expected) << "GTK 4." << minor;
  }
}

}  // namespace
