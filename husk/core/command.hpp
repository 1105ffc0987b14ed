#pragma once
// Command requests that page script sends through the script bridge, and
// the answers it gets back.
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace husk {

struct ResolvedEntry;  // husk/core/acl.hpp

// A raw byte body: the page passed an ArrayBuffer or typed array as arguments.
struct BytesPayload {
  std::string bytes;
};

struct Request {
  std::string cmd;                                  // command name as sent
  std::variant<nlohmann::json, BytesPayload> body;  // normally a JSON object
  std::string window_label;                         // from the native side, never from the page
  std::string webview_label;
  std::string url;  // address of the document that sent the request
  // The document the web view had last committed when the request arrived,
  // also from the native side; during a navigation it may differ from `url`.
  std::string committed_url;
};

struct Answer {
  bool ok = true;
  nlohmann::json value;  // the result when ok, the error text (a JSON string) otherwise

  static Answer success(nlohmann::json v) { return {true, std::move(v)}; }
  static Answer error(std::string text) { return {false, nlohmann::json(std::move(text))}; }
};

class App;

// One request on its way to a handler. `respond` must be called exactly once,
// on the main thread.
struct Invoke {
  Request request;
  std::function<void(Answer)> respond;
  std::vector<ResolvedEntry>* acl = nullptr;  // entries that granted a plugin command
  App* app = nullptr;
};

// Answers whether it claimed the request; a claimed request is answered by it.
using CommandHandler = std::function<bool(Invoke&)>;

}  // namespace husk
