/*
 * Describes the service's sites from the same two build constants as origins, URL patterns and a
 * predicate that asks service_site().
 */
#include "lib/notifying_sites.hpp"

#include "lib/build_config.hpp"
#include "lib/service_site.hpp"

namespace zelt {

husk::NotifyingSites notifying_sites() {
  return {husk::named_service_origins(build::home_url, build::parent_domain),
          husk::service_url_patterns(build::home_url, build::parent_domain),
          [](std::string_view url) { return service_site().includes(url); }};
}

}  // namespace zelt
