#pragma once
// The service's own pages, as this build knows them: its home page's place
// and the https hosts under its parent domain (see husk/core/service_site.hpp).
#include "husk/core/service_site.hpp"

namespace zelt {

const husk::ServiceSite& service_site();

}  // namespace zelt
