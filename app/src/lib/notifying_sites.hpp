#pragma once
// The sites whose pages may show desktop notifications: the service's own,
// by the same rule as open_in_browser's sender (service_site.hpp).
#include "husk/core/notifications.hpp"

namespace zelt {

husk::NotifyingSites notifying_sites();

}  // namespace zelt
