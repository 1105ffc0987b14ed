/*
 * Reads a version such as "1.2.3-rc.1+007" into three numbers and two identifier lists, and writes
 * it back. parse_version cuts the text from the right, build part first, then pre-release, and
 * parses what remains as the numbers. The first failure ends the parse, and its text is passed on.
 */
#include "husk/core/semver.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace husk {
namespace {

Status parse_number(std::string_view s, std::uint64_t& out) {
  if (s.empty()) return Failure{"empty version number"};
  // "0" passes, "01" does not.
  if (s.size() > 1 && s[0] == '0') return Failure{"invalid leading zero"};
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  // from_chars reports a number too large for 64 bits through `ec`, and stops early at a stray
  // character, as in "1x", leaving `end` short.
  if (ec != std::errc() || end != s.data() + s.size())
    return Failure{"invalid version number '" + std::string(s) + "'"};
  return {};
}

bool is_ident_char(unsigned char c) { return std::isalnum(c) || c == '-'; }

Status split_identifiers(std::string_view s, bool numeric_rules, std::vector<std::string>& out) {
  std::size_t start = 0;
  while (true) {
    auto dot = s.find('.', start);
    std::string_view id = s.substr(start, dot == std::string_view::npos ? dot : dot - start);
    if (id.empty()) return Failure{"empty identifier segment"};
    if (!std::all_of(id.begin(), id.end(), is_ident_char))
      return Failure{"unexpected character in identifier '" + std::string(id) + "'"};
    bool numeric = std::all_of(id.begin(), id.end(), ::isdigit);
    // Only all-digit identifiers fall under this rule: "01" fails in a pre-release, while "0a"
    // passes there and "007" passes in a build part.
    if (numeric_rules && numeric && id.size() > 1 && id[0] == '0')
      return Failure{"invalid leading zero in pre-release identifier"};
    out.emplace_back(id);
    if (dot == std::string_view::npos) return {};
    start = dot + 1;
  }
}

}  // namespace

Result<Version> parse_version(std::string_view text) {
  Version v;
  std::string_view core = text;
  // The build part must go first, since it may hold dashes: "1.2.3+a-b" has build "a-b" and no
  // pre-release.
  if (auto plus = core.find('+'); plus != std::string_view::npos) {
    if (Status ids = split_identifiers(core.substr(plus + 1), false, v.build); !ids)
      return Failure{ids.error()};
    core = core.substr(0, plus);
  }
  if (auto dash = core.find('-'); dash != std::string_view::npos) {
    if (Status ids = split_identifiers(core.substr(dash + 1), true, v.pre); !ids)
      return Failure{ids.error()};
    core = core.substr(0, dash);
  }
  std::uint64_t* parts[] = {&v.major, &v.minor, &v.patch};
  std::size_t start = 0;
  for (int i = 0; i < 3; ++i) {
    auto dot = core.find('.', start);
    if ((i < 2) != (dot != std::string_view::npos))
      return Failure{i < 2 ? "expected three dot-separated numbers" : "unexpected extra number"};
    auto piece = core.substr(start, i < 2 ? dot - start : std::string_view::npos);
    if (Status number = parse_number(piece, *parts[i]); !number) return Failure{number.error()};
    start = dot + 1;
  }
  return v;
}

std::string Version::to_string() const {
  std::string out =
      std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
  auto join = [&](char lead, const std::vector<std::string>& ids) {
    // The lead character goes before the first identifier and dots before the rest, so an empty
    // list adds nothing.
    for (std::size_t i = 0; i < ids.size(); ++i) out += (i ? '.' : lead) + ids[i];
  };
  join('-', pre);
  join('+', build);
  return out;
}

}  // namespace husk
