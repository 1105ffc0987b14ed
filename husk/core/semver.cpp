#include "husk/core/semver.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace husk {
namespace {

bool fail(std::string* error, std::string why) {
  if (error) *error = std::move(why);
  return false;
}

bool parse_number(std::string_view s, std::uint64_t& out, std::string* error) {
  if (s.empty()) return fail(error, "empty version number");
  if (s.size() > 1 && s[0] == '0') return fail(error, "invalid leading zero");
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  if (ec != std::errc() || end != s.data() + s.size())
    return fail(error, "invalid version number '" + std::string(s) + "'");
  return true;
}

bool is_ident_char(unsigned char c) { return std::isalnum(c) || c == '-'; }

bool split_identifiers(std::string_view s, bool numeric_rules, std::vector<std::string>& out,
                       std::string* error) {
  std::size_t start = 0;
  while (true) {
    auto dot = s.find('.', start);
    std::string_view id = s.substr(start, dot == std::string_view::npos ? dot : dot - start);
    if (id.empty()) return fail(error, "empty identifier segment");
    if (!std::all_of(id.begin(), id.end(), is_ident_char))
      return fail(error, "unexpected character in identifier '" + std::string(id) + "'");
    bool numeric = std::all_of(id.begin(), id.end(), ::isdigit);
    if (numeric_rules && numeric && id.size() > 1 && id[0] == '0')
      return fail(error, "invalid leading zero in pre-release identifier");
    out.emplace_back(id);
    if (dot == std::string_view::npos) return true;
    start = dot + 1;
  }
}

}  // namespace

std::optional<Version> parse_version(std::string_view text, std::string* error) {
  Version v;
  std::string_view core = text;
  if (auto plus = core.find('+'); plus != std::string_view::npos) {
    if (!split_identifiers(core.substr(plus + 1), false, v.build, error)) return std::nullopt;
    core = core.substr(0, plus);
  }
  if (auto dash = core.find('-'); dash != std::string_view::npos) {
    if (!split_identifiers(core.substr(dash + 1), true, v.pre, error)) return std::nullopt;
    core = core.substr(0, dash);
  }
  std::uint64_t* parts[] = {&v.major, &v.minor, &v.patch};
  std::size_t start = 0;
  for (int i = 0; i < 3; ++i) {
    auto dot = core.find('.', start);
    if ((i < 2) != (dot != std::string_view::npos)) {
      fail(error, i < 2 ? "expected three dot-separated numbers" : "unexpected extra number");
      return std::nullopt;
    }
    auto piece = core.substr(start, i < 2 ? dot - start : std::string_view::npos);
    if (!parse_number(piece, *parts[i], error)) return std::nullopt;
    start = dot + 1;
  }
  return v;
}

std::string Version::to_string() const {
  std::string out = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
  auto join = [&](char lead, const std::vector<std::string>& ids) {
    for (std::size_t i = 0; i < ids.size(); ++i) out += (i ? '.' : lead) + ids[i];
  };
  join('-', pre);
  join('+', build);
  return out;
}

}  // namespace husk
