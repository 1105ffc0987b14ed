/*
 * Sorts page addresses into local and remote. origin_rules fixes the frontend address once,
 * request_origin tests a single address against those rules, and message_origin puts both
 * addresses of a message through that test.
 */
#include "husk/core/origin.hpp"

#include <algorithm>

namespace husk {
namespace {

bool is_local_address(const Url& url) {
  static const Url local = *parse_url(kLocalBase);
  return url.scheme == local.scheme && url.host == local.host;
}

// A URL can be written relative to the frontend only when both have an
// authority and agree on scheme, host and port.
bool relative_to_frontend(const Url& url, const Url& frontend) {
  return url.host && frontend.host && url.scheme == frontend.scheme &&
         *url.host == *frontend.host && url.effective_port() == frontend.effective_port();
}

}  // namespace

OriginRules origin_rules(const Manifest& manifest, std::vector<std::string> custom_schemes) {
  OriginRules rules{*parse_url(kLocalBase), std::move(custom_schemes)};
  const auto& dist = manifest.config.build.frontend_dist;
  // A frontend that is no URL, or one that does not parse, leaves the shell's local address in the
  // rules.
  if (dist && dist->kind == FrontendDist::Kind::Url)
    if (auto url = parse_url(dist->value)) rules.frontend = *url;
  return rules;
}

Origin request_origin(const std::string& text, const OriginRules& rules) {
  auto url = parse_url(text);
  if (!url) return Origin::remote(text);
  if (is_local_address(*url) || relative_to_frontend(*url, rules.frontend)) return Origin::local();
  const auto& schemes = rules.custom_schemes;
  // parse_url lower-cases the scheme, so a registered scheme matches only if it was given in lower
  // case.
  if (std::find(schemes.begin(), schemes.end(), url->scheme) != schemes.end())
    return Origin::local();
  return Origin::remote(text);
}

Origin message_origin(const std::string& sender_url, const std::string& committed_url,
                      const OriginRules& rules) {
  if (request_origin(sender_url, rules).is_local() &&
      request_origin(committed_url, rules).is_local())
    return Origin::local();
  return Origin::remote(sender_url);
}

}  // namespace husk
