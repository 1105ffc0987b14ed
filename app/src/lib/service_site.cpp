/*
 * Creates the site on the first call and returns that same object afterwards.
 */
#include "lib/service_site.hpp"

#include "lib/build_config.hpp"

namespace zelt {

const husk::ServiceSite& service_site() {
  static const husk::ServiceSite site(build::home_url, build::parent_domain);
  return site;
}

}  // namespace zelt
