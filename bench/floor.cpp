// The floor of the benchmark: one 1280x800 window with one web view on a
// persistent network session, showing one page, and nothing else. Whatever
// Quillon costs above this is Quillon's own.
//
//   bench_floor [--no-accel] [--feature NAME=0|1]... [--network-memory MB]
//               [--eval FILE [--every MS] [--uri URI] [--world NAME] [--function]] URL
//
// --no-accel  turns WebKit's hardware acceleration off (to attribute costs);
// --feature NAME=0|1 turns one of the engine's features (webkit_settings_get_all_features)
//             off or on, to attribute a cost or a behaviour to it;
// --network-memory MB gives the network process the engine's memory-pressure
//             policy with a limit of MB megabytes, polled every 5 seconds
//             (without it the engine does not poll that process at all): to
//             see what of that process's size the engine can give back;
// --eval FILE evaluates FILE in the page once a second, as Quillon's
//             integration loop does, so the engine's share of that cost can
//             be told from ours;
// --every MS  evaluates every MS milliseconds instead: a cost of a fraction
//             of a millisecond per evaluation stands out of a noisy machine's
//             background only when it is repeated often;
// --uri URI   names URI as the evaluated script's source, --world NAME runs
//             it in the script world NAME, --function hands it to the engine
//             as the body of a function to call: each changes one thing in
//             how the evaluation is requested, to tell which of them the
//             engine's memory depends on (make soak).
#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Options {
  bool no_accel = false;
  std::vector<std::pair<std::string, bool>> features;
  const char* eval_file = nullptr;
  unsigned every_ms = 1000;
  const char* source_uri = nullptr;
  const char* world = nullptr;
  bool function = false;
  unsigned network_memory_mb = 0;
  const char* url = nullptr;
};

bool parse(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--no-accel") == 0) {
      options.no_accel = true;
    } else if (std::strcmp(argv[i], "--feature") == 0 && i + 1 < argc) {
      std::string given = argv[++i];
      auto equals = given.find('=');
      if (equals == std::string::npos) return false;
      const std::string value = given.substr(equals + 1);
      if (value != "0" && value != "1") return false;
      options.features.emplace_back(given.substr(0, equals), value == "1");
    } else if (std::strcmp(argv[i], "--network-memory") == 0 && i + 1 < argc) {
      options.network_memory_mb = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
      if (options.network_memory_mb == 0) return false;
    } else if (std::strcmp(argv[i], "--eval") == 0 && i + 1 < argc) {
      options.eval_file = argv[++i];
    } else if (std::strcmp(argv[i], "--every") == 0 && i + 1 < argc) {
      char* end = nullptr;
      unsigned long ms = std::strtoul(argv[++i], &end, 10);
      if (*end != '\0' || ms == 0 || ms > 60000) return false;
      options.every_ms = static_cast<unsigned>(ms);
    } else if (std::strcmp(argv[i], "--uri") == 0 && i + 1 < argc) {
      options.source_uri = argv[++i];
    } else if (std::strcmp(argv[i], "--world") == 0 && i + 1 < argc) {
      options.world = argv[++i];
    } else if (std::strcmp(argv[i], "--function") == 0) {
      options.function = true;
    } else if (!options.url && argv[i][0] != '-') {
      options.url = argv[i];
    } else {
      return false;
    }
  }
  return options.url != nullptr;
}

struct Evaluation {
  WebKitWebView* view;
  std::string script;
  const Options* options;
};

gboolean evaluate(gpointer data) {
  auto* evaluation = static_cast<Evaluation*>(data);
  const Options& o = *evaluation->options;
  const auto length = static_cast<gssize>(evaluation->script.size());
  if (o.function)
    webkit_web_view_call_async_javascript_function(evaluation->view, evaluation->script.data(),
                                                   length, nullptr, o.world, o.source_uri, nullptr,
                                                   nullptr, nullptr);
  else
    webkit_web_view_evaluate_javascript(evaluation->view, evaluation->script.data(), length,
                                        o.world, o.source_uri, nullptr, nullptr, nullptr);
  return G_SOURCE_CONTINUE;
}

void set_network_memory(unsigned limit_mb) {
  WebKitMemoryPressureSettings* pressure = webkit_memory_pressure_settings_new();
  webkit_memory_pressure_settings_set_memory_limit(pressure, limit_mb);
  webkit_memory_pressure_settings_set_poll_interval(pressure, 5.0);
  webkit_network_session_set_memory_pressure_settings(pressure);
  webkit_memory_pressure_settings_free(pressure);
}

WebKitNetworkSession* persistent_session() {
  char* data = g_build_filename(g_get_user_data_dir(), "bench-floor", nullptr);
  char* cache = g_build_filename(g_get_user_cache_dir(), "bench-floor", nullptr);
  WebKitNetworkSession* session = webkit_network_session_new(data, cache);
  g_free(data);
  g_free(cache);
  return session;
}

bool set_features(WebKitSettings* settings, const Options& options) {
  WebKitFeatureList* all = webkit_settings_get_all_features();
  bool found_all = true;
  for (const auto& [name, enabled] : options.features) {
    bool found = false;
    for (gsize i = 0; i < webkit_feature_list_get_length(all); ++i) {
      WebKitFeature* feature = webkit_feature_list_get(all, i);
      if (name != webkit_feature_get_identifier(feature)) continue;
      webkit_settings_set_feature_enabled(settings, feature, enabled);
      found = true;
    }
    if (!found) std::fprintf(stderr, "no feature %s\n", name.c_str());
    found_all = found_all && found;
  }
  webkit_feature_list_unref(all);
  return found_all;
}

void quit(GtkWindow*, gpointer loop) { g_main_loop_quit(static_cast<GMainLoop*>(loop)); }

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parse(argc, argv, options)) {
    std::fprintf(
        stderr,
        "usage: %s [--no-accel] [--feature NAME=0|1]... [--network-memory MB] [--eval FILE "
        "[--every MS] [--uri URI] [--world NAME] [--function]] URL\n",
        argv[0]);
    return 2;
  }
  Evaluation evaluation{};
  if (options.eval_file) {
    char* text = nullptr;
    gsize length = 0;
    if (!g_file_get_contents(options.eval_file, &text, &length, nullptr)) {
      std::fprintf(stderr, "cannot read %s\n", options.eval_file);
      return 2;
    }
    evaluation.script.assign(text, length);
    g_free(text);
  }
  gtk_init();

  if (options.network_memory_mb) set_network_memory(options.network_memory_mb);
  WebKitNetworkSession* session = persistent_session();
  WebKitSettings* settings = webkit_settings_new();
  if (options.no_accel)
    webkit_settings_set_hardware_acceleration_policy(settings,
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  if (!set_features(settings, options)) return 2;
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "network-session", session,
                                            "settings", settings, nullptr));
  g_object_unref(settings);

  GtkWidget* window = gtk_window_new();
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
  gtk_window_set_child(GTK_WINDOW(window), GTK_WIDGET(view));
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  g_signal_connect(window, "destroy", G_CALLBACK(quit), loop);

  webkit_web_view_load_uri(view, options.url);
  gtk_window_present(GTK_WINDOW(window));
  if (options.eval_file) {
    evaluation.view = view;
    evaluation.options = &options;
    g_timeout_add(options.every_ms, evaluate, &evaluation);
  }
  g_main_loop_run(loop);
  return 0;
}
