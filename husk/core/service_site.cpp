/*
 * Tells the service's own pages from all others. The constructor keeps the parsed home address and
 * the normalised domain; includes then accepts an address as soon as one of three tests passes:
 * the shell's local address, the home page's place, or an https host under the domain.
 */
#include "husk/core/service_site.hpp"

#include <algorithm>
#include <cctype>

#include "husk/core/origin.hpp"

namespace husk {
namespace {

bool same_place(const Url& a, const Url& b) {
  return a.host && b.host && a.scheme == b.scheme && *a.host == *b.host &&
         a.effective_port() == b.effective_port();
}

// "quillon.net" and "www.quillon.net", not "evilquillon.net". A trailing dot
// names the same host to the resolver, so it names it here too.
bool under_domain(std::string_view host, std::string_view domain) {
  if (!host.empty() && host.back() == '.') host.remove_suffix(1);
  // An empty domain is a suffix of every host, so it has to be refused here.
  if (domain.empty() || host.size() < domain.size() || !host.ends_with(domain)) return false;
  return host.size() == domain.size() || host[host.size() - domain.size() - 1] == '.';
}

}  // namespace

std::string normalized_domain(std::string_view domain) {
  while (!domain.empty() && domain.front() == '.') domain.remove_prefix(1);
  while (!domain.empty() && domain.back() == '.') domain.remove_suffix(1);
  std::string out(domain);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

ServiceSite::ServiceSite(std::string_view home_url, std::string_view parent_domain)
    : parent_domain_(normalized_domain(parent_domain)) {
  // Without a usable host home_ stays unset, and includes goes by its other two tests.
  if (auto home = parse_url(home_url); home && home->host && !home->host->empty())
    home_ = *std::move(home);
}

bool ServiceSite::includes(std::string_view text) const {
  const auto url = parse_url(text);
  if (!url || !url->host) return false;
  static const Url local = *parse_url(kLocalBase);
  if (url->scheme == local.scheme && url->host == local.host) return true;
  if (home_ && same_place(*url, *home_)) return true;
  return url->scheme == "https" && under_domain(*url->host, parent_domain_);
}

}  // namespace husk
