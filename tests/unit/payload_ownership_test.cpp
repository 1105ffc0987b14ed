// Who frees the C++ payloads handed to GLib: each owner frees its payload
// once, when it lets go of it, and not before; work handed to the main
// thread runs there in order and is freed once run.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "husk/gtk/dispatcher.hpp"
#include "husk/gtk/gobject_ref.hpp"

namespace {

using husk::gtk::Ref;

// A payload that keeps count of how many of its kind are alive and how
// often a handler was given it.
struct Counted {
  explicit Counted(int& alive) : live(alive) { ++live; }
  ~Counted() { --live; }
  Counted(const Counted&) = delete;
  Counted& operator=(const Counted&) = delete;
  int& live;
  int calls = 0;
};

void on_cancelled(GCancellable*, gpointer data) { ++static_cast<Counted*>(data)->calls; }

constexpr char kKey[] = "test-payload";

TEST(PayloadOwnership, EachOwnerFreesItsPayloadWhenItLetsGoAndNotBefore) {
  using HandOver = Counted* (*)(GCancellable*, std::unique_ptr<Counted>, gulong&);
  // Puts the payload in the owner's keeping; returns what handlers borrow.
  const HandOver as_object_data = [](GCancellable* c, std::unique_ptr<Counted> p, gulong&) {
    return husk::gtk::set_owned_data(c, kKey, std::move(p));
  };
  const HandOver as_handler_data = [](GCancellable* c, std::unique_ptr<Counted> p, gulong& id) {
    Counted* borrowed = p.get();
    id = husk::gtk::connect_owned(c, "cancelled", G_CALLBACK(on_cancelled), std::move(p));
    return borrowed;
  };
  struct Case {
    const char* what;
    HandOver hand_over;
    // Makes the owner let go while the object stays; nothing: only the
    // object's end does.
    void (*let_go)(GCancellable*, gulong);
    bool handler_called;
  };
  const Case cases[] = {
      {"object data, kept until the object goes", as_object_data, nullptr, false},
      {"object data, replaced", as_object_data,
       [](GCancellable* c, gulong) { g_object_set_data(G_OBJECT(c), kKey, nullptr); }, false},
      {"a handler's data, kept until the object goes", as_handler_data, nullptr, true},
      {"a handler's data, disconnected", as_handler_data,
       [](GCancellable* c, gulong id) { g_signal_handler_disconnect(c, id); }, true},
  };
  for (const auto& c : cases) {
    int alive = 0;
    auto object = Ref<GCancellable>::adopt(g_cancellable_new());
    gulong id = 0;
    Counted* payload = c.hand_over(object.get(), std::make_unique<Counted>(alive), id);
    EXPECT_EQ(alive, 1) << c.what;
    g_cancellable_cancel(object.get());
    EXPECT_EQ(payload->calls, c.handler_called ? 1 : 0) << c.what;
    if (c.let_go) {
      c.let_go(object.get(), id);
      EXPECT_EQ(alive, 0) << c.what << ": not freed when let go";
    } else {
      EXPECT_EQ(alive, 1) << c.what << ": freed while its owner is there";
    }
    object.reset();
    EXPECT_EQ(alive, 0) << c.what << ": not freed with the object";
  }
}

TEST(RunOnMain, WorkFromAnotherThreadRunsInOrderOnTheLoopAndIsFreedOnceRun) {
  auto token = std::make_shared<int>(0);  // held by each piece of work
  std::vector<int> order;
  std::thread([&] {
    for (int i = 0; i < 3; ++i) husk::gtk::run_on_main([&order, i, token] { order.push_back(i); });
  }).join();
  EXPECT_TRUE(order.empty()) << "ran before the loop did";
  EXPECT_EQ(token.use_count(), 4);
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(token.use_count(), 1) << "the work outlived its run";
}

}  // namespace
