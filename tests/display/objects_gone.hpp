#pragma once
// A test's objects are gone when it ends. A display test derives its
// fixture from ObjectsGoneAtEnd and watches the GObjects it makes or is
// handed; when it ends, each must have been finalized. A reference left
// behind (a handler's data, a payload holding one, a cycle) fails the test
// and names the object, where a leak check would only see memory at exit.
#include <glib-object.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "husk/gtk/gobject_ref.hpp"

namespace display {

class ObjectsGoneAtEnd : public ::testing::Test {
 public:
  // Watches `object` (each object once), called `what` should it outlive the test.
  void watch_until_end(gpointer object, std::string what) {
    auto entry = std::make_unique<Watched>(Watched{G_OBJECT(object), std::move(what), false});
    // Object data is let go in finalize, after dispose: a destroyed widget
    // that something still holds is not gone.
    husk::gtk::set_owned_data(object, kKey, std::make_unique<Mark>(&entry->finalized));
    watched_.push_back(std::move(entry));
  }

  void TearDown() override {
    // What the loop still has to let go of (idle work, a task's last
    // reference) goes first.
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    for (const auto& entry : watched_) {
      if (entry->finalized) continue;
      ADD_FAILURE() << entry->what << " is still there when the test ends";
      // Unwatched, so that its end cannot reach this fixture.
      husk::gtk::adopt_payload<Mark>(g_object_steal_data(entry->object, kKey));
    }
    watched_.clear();
  }

 private:
  static constexpr char kKey[] = "display-test-finalized";
  struct Mark {
    bool* finalized;
    ~Mark() { *finalized = true; }
  };
  struct Watched {
    GObject* object;  // not held: holding it would keep it
    std::string what;
    bool finalized;
  };
  std::vector<std::unique_ptr<Watched>> watched_;
};

}  // namespace display
