// The integration script as the build makes it: the parent domain is put in
// when the program is built, so the text evaluated in pages is constant.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <string_view>

#include "lib/build_config.hpp"
#include "zelt/embedded.hpp"

namespace {

using zelt::integration_script;

TEST(IntegrationScript, ParentDomainIsTheHomeHostWithoutItsFirstLabel) {
  // This test binary is built for https://www.quillon.net/ with no explicit
  // parent domain, so the build derives it.
  EXPECT_EQ(zelt::build::parent_domain, "quillon.net");
  EXPECT_NE(integration_script.find("var PARENT_DOMAIN = 'quillon.net';"), std::string_view::npos);
}

TEST(IntegrationScript, NothingIsLeftToSubstituteAtRunTime) {
  // A configure_file placeholder that the build did not fill would reach
  // every page as literal text.
  std::string text(integration_script);
  EXPECT_FALSE(std::regex_search(text, std::regex("@[A-Za-z_]+@")));
}

TEST(IntegrationScript, TextIsAscii) {
  // The script is evaluated every second; a single character beyond Latin-1
  // doubles what the engine copies, sends and scans each time. Its
  // non-ASCII texts are \u escapes in the source.
  for (std::size_t i = 0; i < integration_script.size(); ++i)
    ASSERT_LT(static_cast<unsigned char>(integration_script[i]), 0x80) << "at byte " << i;
}

}  // namespace
