// A web view's host in the real toolkit and engine, in the private desktop that
// tests/desktop/run_in.py gives this test (an X server, a HOME of its own and no session bus,
// so the application runs alone). Destroying the window takes the host out of the application's
// table and destroys it, while the engine's view lives on (the test holds it, as the engine
// itself may for a while). The view then loads a document and changes its zoom, and a drag
// leaves the window's drop target: none of it may reach the host. Under AddressSanitizer (make
// unit-sanitized) a handler left behind shows as a heap-use-after-free. When the test ends, the
// window, the view and the application are gone, and with them what they owned.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "husk/gtk/app_host.hpp"
#include "husk/gtk/gobject_ref.hpp"
#include "husk/gtk/webview_host.hpp"
#include "objects_gone.hpp"

namespace {

using husk::gtk::Ref;

husk::AppHost::Config one_window() {
  husk::AppHost::Config config;
  config.manifest.config.identity.identifier = "com.zelt.desktop.hosttest";
  husk::WindowConfig window;
  window.label = "main";
  window.url = {husk::WebviewUrl::Kind::External, "about:blank"};
  config.manifest.config.app.windows.push_back(window);
  return config;
}

// Every event controller on a widget, held so that it outlives the widget's
// own hold on it.
std::vector<Ref<GObject>> controllers_of(GtkWidget* widget) {
  std::vector<Ref<GObject>> held;
  auto list = Ref<GListModel>::adopt(gtk_widget_observe_controllers(widget));
  for (guint i = 0, n = g_list_model_get_n_items(list.get()); i < n; ++i)
    held.push_back(Ref<GObject>::adopt(G_OBJECT(g_list_model_get_item(list.get(), i))));
  return held;
}

// What the test keeps of the host's objects once the host is gone.
struct Leftovers {
  Ref<WebKitWebView> view;
  Ref<GObject> content;
  std::vector<Ref<GObject>> controllers;  // the window's and the view's
  const void* host = nullptr;             // the address the host had
  bool loaded = false;
};

bool holds_address(GObject* object, const void* address) {
  return g_signal_handler_find(object, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr,
                               const_cast<void*>(address)) != 0;
}

void after_the_load(Leftovers& left) {
  // The window's drop target, had it kept the host's handlers, would read
  // the drag state the host owned.
  for (auto& controller : left.controllers)
    if (GTK_IS_DROP_TARGET_ASYNC(controller.get()))
      g_signal_emit_by_name(controller.get(), "drag-leave", nullptr);
  EXPECT_FALSE(holds_address(G_OBJECT(left.view.get()), left.host));
  EXPECT_FALSE(holds_address(left.content.get(), left.host));
  for (auto& controller : left.controllers)
    EXPECT_FALSE(holds_address(controller.get(), left.host));
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  auto& left = *static_cast<Leftovers*>(data);
  left.loaded = true;
  after_the_load(left);
  g_application_quit(g_application_get_default());
}

// The window goes; the view stays with the test and goes on working.
void destroy_the_window(husk::AppHost& app, Leftovers& left, display::ObjectsGoneAtEnd& test) {
  std::shared_ptr<husk::WebviewHost> host = app.webview("main");
  ASSERT_TRUE(host);
  // Not held: a window is destroyed once GTK lets go of it.
  GtkWindow* window = host->window().get();
  test.watch_until_end(window, "the window");
  test.watch_until_end(host->view().get(), "the web view");
  left.view = host->view();
  left.content =
      Ref<GObject>::share(G_OBJECT(webkit_web_view_get_user_content_manager(left.view.get())));
  test.watch_until_end(left.content.get(), "the view's content manager");
  for (GtkWidget* widget : {GTK_WIDGET(window), GTK_WIDGET(left.view.get())})
    for (auto& controller : controllers_of(widget)) {
      test.watch_until_end(controller.get(),
                           std::string("a controller: ") + G_OBJECT_TYPE_NAME(controller.get()));
      left.controllers.push_back(controller);
    }
  left.host = host.get();
  std::weak_ptr<husk::WebviewHost> watched = host;
  host.reset();

  // The loop would end with its last window.
  g_application_hold(G_APPLICATION(app.gapp()));
  gtk_window_destroy(window);
  EXPECT_EQ(app.webview("main"), nullptr);
  EXPECT_EQ(app.webview_of(left.view.get()), nullptr);
  EXPECT_TRUE(watched.expired()) << "the table held the host's last reference";

  g_signal_connect(left.view.get(), "load-changed", G_CALLBACK(on_load_changed), &left);
  webkit_web_view_set_zoom_level(left.view.get(), 2.0);
  webkit_web_view_load_html(left.view.get(), "<p>after the host</p>", "http://localhost/");
}

using WebviewHost = display::ObjectsGoneAtEnd;

TEST_F(WebviewHost, OnceItsWindowIsDestroyedTheHostIsGoneAndNothingReachesIt) {
  husk::AppHost::prepare_toolkit();
  ASSERT_TRUE(gtk_init_check()) << "no display: run under tests/desktop/run_in.py";
  auto app = std::make_shared<husk::AppHost>(one_window());
  ASSERT_TRUE(app->start());
  watch_until_end(app->gapp(), "the application");
  Leftovers left;
  const guint deadline = g_timeout_add_seconds(
      60,
      [](gpointer) {
        ADD_FAILURE() << "the view did not finish loading";
        g_application_quit(g_application_get_default());
        return G_SOURCE_REMOVE;
      },
      nullptr);
  const int status = app->run([&](husk::App&, husk::RunEvent event) {
    if (event != husk::RunEvent::Ready) return;
    // Handed to the application at start-up by the menu's context, which the
    // application owns.
    watch_until_end(gtk_application_get_menubar(app->gapp()), "the menu bar's model");
    destroy_the_window(*app, left, *this);
  });
  g_source_remove(deadline);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(left.loaded);
  // The zoom the host would have undone stays.
  EXPECT_EQ(webkit_web_view_get_zoom_level(left.view.get()), 2.0);
  EXPECT_TRUE(app->webviews().empty());
}

}  // namespace
