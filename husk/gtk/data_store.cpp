#include "husk/gtk/data_store.hpp"

#include <glib/gstdio.h>

#include <cerrno>
#include <cstring>

namespace husk::gtk {
namespace {

// Makes the folder (and its parents) private to the user.
Status make_private_dir(const std::string& path) {
  if (g_mkdir_with_parents(path.c_str(), 0700) != 0)
    return Failure{"cannot create " + path + ": " + std::strerror(errno)};
  g_chmod(path.c_str(), 0700);
  return {};
}

}  // namespace

Result<WebKitNetworkSession*> create_network_session(const std::string& identifier) {
  const std::string data = std::string(g_get_user_data_dir()) + "/" + identifier;
  const std::string cache = std::string(g_get_user_cache_dir()) + "/" + identifier;
  if (Status made = make_private_dir(data); !made) return Failure{made.error()};
  if (Status made = make_private_dir(cache); !made) return Failure{made.error()};

  WebKitNetworkSession* session = webkit_network_session_new(data.c_str(), cache.c_str());
  // Cookies live in the data folder too, so a login survives restarts.
  const std::string cookies = data + "/cookies.sqlite";
  webkit_cookie_manager_set_persistent_storage(webkit_network_session_get_cookie_manager(session),
                                               cookies.c_str(),
                                               WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  return session;
}

}  // namespace husk::gtk
