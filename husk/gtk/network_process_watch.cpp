#include "husk/gtk/network_process_watch.hpp"

#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <utility>

#include <glib-unix.h>

namespace husk::gtk {
namespace {

// The name the kernel keeps for it (15 bytes of "WebKitNetworkProcess").
constexpr char kNetworkProcessName[] = "WebKitNetworkPr";

// A child of this process with that name, from /proc/<pid>/stat:
// "pid (name) state ppid ...", where the name may itself hold ") ".
std::optional<pid_t> find_network_process() {
  GDir* proc = g_dir_open("/proc", 0, nullptr);
  if (!proc) return std::nullopt;
  std::optional<pid_t> found;
  const pid_t self = getpid();
  while (const char* entry = g_dir_read_name(proc)) {
    if (!g_ascii_isdigit(entry[0])) continue;
    std::ifstream stat(std::string("/proc/") + entry + "/stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    const auto open = line.find('(');
    const auto close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) continue;
    const std::string name = line.substr(open + 1, close - open - 1);
    int parent = 0;
    if (std::sscanf(line.c_str() + close + 1, " %*c %d", &parent) != 1) continue;
    if (parent == self && name == kNetworkProcessName) {
      found = static_cast<pid_t>(std::atol(entry));
      break;
    }
  }
  g_dir_close(proc);
  return found;
}

}  // namespace

NetworkProcessWatch::~NetworkProcessWatch() { stop(); }

void NetworkProcessWatch::stop() {
  if (source_) g_source_remove(std::exchange(source_, 0));
  if (fd_ >= 0) close(std::exchange(fd_, -1));
  pid_ = 0;
}

// A pidfd tells when the process ends without reaping it, which stays the
// engine's business. Without one the pages are not brought back after the
// process dies: the debug line says why.
void NetworkProcessWatch::watch() {
  if (pid_ != 0) return;
  const auto pid = find_network_process();
  if (!pid) {
    g_debug("no network process runs yet: its end is not watched");
    return;
  }
  const int fd = static_cast<int>(syscall(SYS_pidfd_open, *pid, 0));
  if (fd < 0) {
    g_debug("the network process %d cannot be watched: pidfd_open: %s", static_cast<int>(*pid),
            g_strerror(errno));
    return;
  }
  pid_ = *pid;
  fd_ = fd;
  source_ = g_unix_fd_add(fd, G_IO_IN, on_end, this);
}

gboolean NetworkProcessWatch::on_end(gint, GIOCondition, gpointer self) {
  auto* watch = static_cast<NetworkProcessWatch*>(self);
  watch->source_ = 0;  // removed by returning G_SOURCE_REMOVE
  watch->stop();
  watch->on_gone_();
  return G_SOURCE_REMOVE;
}

}  // namespace husk::gtk
