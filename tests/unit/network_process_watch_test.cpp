// The watch on the engine's network process, with a child of the test that
// takes the process's name: it tells when the process ends, and whichever
// way the watch ends, by the process's end or its own, the pidfd it opened
// is closed.
#include <glib.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "husk/gtk/network_process_watch.hpp"

namespace {

long open_descriptors() {
  return std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                       std::filesystem::directory_iterator());
}

bool iterate_until(const bool& done) {
  const gint64 deadline = g_get_monotonic_time() + 10 * G_USEC_PER_SEC;
  while (!done && g_get_monotonic_time() < deadline) g_main_context_iteration(nullptr, FALSE);
  return done;
}

// A child process named as the engine names its network process; killed
// and reaped when it goes, if the test has not ended it.
class StandInProcess {
 public:
  StandInProcess() : pid_(fork()) {
    if (pid_ == 0) {
      prctl(PR_SET_NAME, "WebKitNetworkPr");
      for (;;) pause();
    }
  }
  ~StandInProcess() { end(); }

  pid_t pid() const { return pid_; }
  // True once the kernel shows the child under its new name.
  bool named() const {
    const gint64 deadline = g_get_monotonic_time() + 10 * G_USEC_PER_SEC;
    while (g_get_monotonic_time() < deadline) {
      std::ifstream comm("/proc/" + std::to_string(pid_) + "/comm");
      std::string name;
      if (std::getline(comm, name) && name == "WebKitNetworkPr") return true;
      g_usleep(1000);
    }
    return false;
  }
  void end() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = 0;
  }

 private:
  pid_t pid_;
};

TEST(NetworkProcessWatch, TellsOfTheEndAndClosesItsPidfdWhicheverEndsFirst) {
  const int probe = static_cast<int>(syscall(SYS_pidfd_open, getpid(), 0));
  if (probe < 0) GTEST_SKIP() << "no pidfd_open here: " << g_strerror(errno);
  close(probe);
  // The default context's own descriptors exist before counting starts.
  g_main_context_iteration(nullptr, FALSE);
  for (const bool process_ends_first : {true, false}) {
    SCOPED_TRACE(process_ends_first ? "the process ends first" : "the watch ends first");
    StandInProcess process;
    ASSERT_GT(process.pid(), 0);
    ASSERT_TRUE(process.named());
    bool gone = false;
    auto watch = std::make_unique<husk::gtk::NetworkProcessWatch>([&gone] { gone = true; });
    const long unwatched = open_descriptors();
    watch->watch();
    watch->watch();  // one process, one watch
    EXPECT_EQ(open_descriptors(), unwatched + 1);
    if (process_ends_first) {
      kill(process.pid(), SIGKILL);
      EXPECT_TRUE(iterate_until(gone)) << "the end was not told";
      EXPECT_EQ(open_descriptors(), unwatched) << "the pidfd outlived the process";
    }
    watch.reset();
    EXPECT_EQ(open_descriptors(), unwatched) << "the pidfd outlived the watch";
    EXPECT_EQ(gone, process_ends_first);
  }
}

}  // namespace
