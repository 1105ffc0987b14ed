#pragma once
// The engine's network process serves every view. When it dies the engine
// starts a new one only when a page next asks for the network, and tells no
// one: pages stay on screen with requests that failed under them. The watch
// tells its owner when the process ends, so the pages can be brought back.
#include <sys/types.h>

#include <functional>

#include <glib.h>

namespace husk::gtk {

class NetworkProcessWatch {
 public:
  explicit NetworkProcessWatch(std::function<void()> on_gone) : on_gone_(std::move(on_gone)) {}
  ~NetworkProcessWatch();
  NetworkProcessWatch(const NetworkProcessWatch&) = delete;
  NetworkProcessWatch& operator=(const NetworkProcessWatch&) = delete;

  // Starts watching the network process that runs now, unless one is
  // watched already; nothing when none runs.
  void watch();

 private:
  static gboolean on_end(gint fd, GIOCondition, gpointer self);
  // Lets go of the process: its source and its pidfd.
  void stop();

  std::function<void()> on_gone_;
  pid_t pid_ = 0;     // the process being watched, 0 when none
  int fd_ = -1;       // its pidfd, ours to close
  guint source_ = 0;  // the watch on the pidfd
};

}  // namespace husk::gtk
