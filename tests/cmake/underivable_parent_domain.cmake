# Configuring for a home page whose parent domain cannot be derived, with
# none given, must stop: run with -DURL=<home page>.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/ZeltConfig.cmake)
zelt_required_parent_domain("${URL}" "" parent)
message(STATUS "went on with parent domain '${parent}'")
