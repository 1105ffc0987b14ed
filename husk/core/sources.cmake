# The portable core's sources, one list for the two builds that compile them:
# the program's (husk/CMakeLists.txt) and the fuzz targets' (fuzz/CMakeLists.txt),
# which instruments them its own way.
set(HUSK_CORE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/access_manifests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/acl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/acl_grant.cpp
  ${CMAKE_CURRENT_LIST_DIR}/assets.cpp
  ${CMAKE_CURRENT_LIST_DIR}/command_args.cpp
  ${CMAKE_CURRENT_LIST_DIR}/command_key.cpp
  ${CMAKE_CURRENT_LIST_DIR}/content_type.cpp
  ${CMAKE_CURRENT_LIST_DIR}/display_attempts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/error_page_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/full_screen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gate.cpp
  ${CMAKE_CURRENT_LIST_DIR}/glob.cpp
  ${CMAKE_CURRENT_LIST_DIR}/held_scripts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ipc_message.cpp
  ${CMAKE_CURRENT_LIST_DIR}/menu.cpp
  ${CMAKE_CURRENT_LIST_DIR}/notifications.cpp
  ${CMAKE_CURRENT_LIST_DIR}/opener_commands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/origin.cpp
  ${CMAKE_CURRENT_LIST_DIR}/page_faults.cpp
  ${CMAKE_CURRENT_LIST_DIR}/page_policy.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rendering_path.cpp
  ${CMAKE_CURRENT_LIST_DIR}/semver.cpp
  ${CMAKE_CURRENT_LIST_DIR}/service_site.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shell_texts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stop.cpp
  ${CMAKE_CURRENT_LIST_DIR}/url.cpp)
