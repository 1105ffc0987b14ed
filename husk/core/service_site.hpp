#pragma once
// Which pages are the service's own. The window shows whatever its links
// lead to, so anything that acts on the desktop for a page (opening an
// address in another program, showing a notification) asks this first.
#include <optional>
#include <string>
#include <string_view>

#include "husk/core/url.hpp"

namespace husk {

// A domain as the rule compares it: lower-cased, without a leading or
// trailing dot ("quillon.net" of ".Quillon.net.").
std::string normalized_domain(std::string_view domain);

class ServiceSite {
 public:
  // `home_url` is the service's home page, `parent_domain` the domain its
  // sites live under ("quillon.net" for "https://www.quillon.net/").
  ServiceSite(std::string_view home_url, std::string_view parent_domain);

  // True for an address on the home page's scheme, host and port, for an
  // https address whose host is the parent domain or lies under it, and
  // for the shell's own local pages; false for anything else, an address
  // that does not parse included.
  bool includes(std::string_view url) const;

 private:
  std::optional<Url> home_;
  std::string parent_domain_;  // lower-cased, without a leading or trailing dot
};

}  // namespace husk
