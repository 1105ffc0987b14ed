// The engine's network process serves every view. When it dies the engine
// starts a new one only when a page next asks for the network, and tells no
// one: pages stay on screen with requests that failed under them. The shell
// watches the process itself and treats its end like a crash of the views'
// own processes: each page is loaded again, once; a second end soon after
// shows the error page instead.
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <string>

#include <glib-unix.h>

#include "husk/gtk/behaviour.hpp"

namespace husk::detail {
namespace {

// The name the kernel keeps for it (15 bytes of "WebKitNetworkProcess").
constexpr char kNetworkProcessName[] = "WebKitNetworkPr";

struct Watch {
  AppShared* app;
  pid_t pid = 0;  // the process being watched, 0 when none
};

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

gboolean on_network_process_gone(gint fd, GIOCondition, gpointer data) {
  auto* watch = static_cast<Watch*>(data);
  close(fd);
  watch->pid = 0;
  for (auto& [label, webview] : watch->app->webviews) {
    if (WebKitWebView* view = ref_view(*webview)) {
      recover_from_engine_crash(view);
      g_object_unref(view);
    }
  }
  return G_SOURCE_REMOVE;
}

// A pidfd tells when the process ends without reaping it, which stays the
// engine's business.
void watch_network_process(Watch& watch) {
  if (watch.pid != 0) return;
  const auto pid = find_network_process();
  if (!pid) return;
  const int fd = static_cast<int>(syscall(SYS_pidfd_open, *pid, 0));
  if (fd < 0) return;
  watch.pid = *pid;
  g_unix_fd_add(fd, G_IO_IN, on_network_process_gone, &watch);
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  // A committed load means the network process is running by now.
  if (event == WEBKIT_LOAD_COMMITTED) watch_network_process(*static_cast<Watch*>(data));
}

}  // namespace

void install_network_process_watch(AppShared& app, WebKitWebView* view) {
  static Watch* watch = nullptr;  // one process, one watch, for the process's life
  if (!watch) watch = new Watch{&app};
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), watch);
}

}  // namespace husk::detail
