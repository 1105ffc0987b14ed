// A message from page script along the whole native path: decoding, the
// sender's origin, the command gate with the program's own access list, and
// what stands behind the gate (the program's open_in_browser, the opener
// plugin, and a stand-in for every other plugin), with an opener that only
// records. The input is three parts split at the first two newlines: the
// address of the sending document, the address last committed in the view,
// and the message text. A message text that starts with the byte 0x01
// stands for one too long to convert: the rest is its start, followed by
// enough 'a' to take it past the limit; it goes the way such a message
// goes, answered from its first code units alone.
//
// Besides not crashing:
// - a message too long to convert is answered from its head exactly as the
//   whole text would have been, and as too large;
// - a message that names its callbacks is answered exactly once, with JSON
//   whose id is the callback for success and the error callback otherwise;
// - a plugin command reaches its plugin only from a local page (the grant is
//   for local pages), apart from the channel fetch that passes from any page;
// - the system opener gets an address only with no program, only when it
//   starts with "mailto:", "tel:", "http://" or "https://" (so never with
//   "-"), and from open_in_browser only the `url` argument, byte for byte;
// - open_in_browser opens exactly the addresses of the opener's scope, and
//   only when the sending document and the one last committed are both the
//   service's own pages (checked here against the host names themselves).
#include <algorithm>
#include <clocale>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check.hpp"
#include "husk/core/gate.hpp"
#include "husk/core/ipc_message.hpp"
#include "husk/core/opener_commands.hpp"
#include "husk/core/origin.hpp"
#include "husk/core/service_site.hpp"
#include "husk/core/url.hpp"
#include "lib/access.hpp"
#include "lib/open_in_browser.hpp"

namespace {

class RecordingOpener : public husk::Opener {
 public:
  struct Opened {
    std::string path;
    std::optional<std::string> with;
  };
  mutable std::vector<Opened> opened;
  mutable std::vector<std::string> revealed;

  husk::Status open_path(const std::string& path,
                         const std::optional<std::string>& with) const override {
    opened.push_back({path, with});
    return {};
  }
  husk::Status reveal_item(const std::string& path) const override {
    revealed.push_back(path);
    return {};
  }
};

// The service: a home page on a loopback port, as the end-to-end site has
// it, and the https hosts under quillon.net.
constexpr const char* kHome = "http://127.0.0.1:47831/";
const husk::ServiceSite& service() {
  static const husk::ServiceSite site(kHome, "quillon.net");
  return site;
}

// The rule spelled out again on the parsed address, to hold the site's
// answer to.
bool plainly_the_service(const std::string& text) {
  const auto url = husk::parse_url(text);
  if (!url || !url->host) return false;
  const std::string& host = *url->host;
  if (url->scheme == "husk") return host == "localhost";
  if (url->scheme == "http") return host == "127.0.0.1" && url->port == 47831u;
  if (url->scheme != "https") return false;
  const std::string bare = host.ends_with('.') ? host.substr(0, host.size() - 1) : host;
  return bare == "quillon.net" || bare.ends_with(".quillon.net");
}

struct Reached {
  std::string plugin;
  std::string command;
};

const husk::Authority& authority() {
  static const auto built = zelt::access_authority();
  static const std::shared_ptr<const husk::Authority> held = *built;
  return *held;
}

// The opener's scope for one request, as every command that opens reads it.
husk::ScopeLists opener_scope(const husk::Invoke& invoke) {
  return husk::opener_scope(&authority(), invoke.acl);
}

// Every plugin the message may name: the opener with its real commands, any
// other name with a stand-in that claims the command and records it.
std::vector<husk::Plugin> plugins_for(const std::string& cmd, const RecordingOpener& opener,
                                      std::vector<Reached>& reached) {
  std::vector<husk::Plugin> plugins;
  husk::Plugin opener_plugin;
  opener_plugin.name = "opener";
  opener_plugin.handle = [&](husk::Invoke& invoke, const std::string& command) {
    reached.push_back({"opener", command});
    return husk::handle_opener_command(invoke, command, opener, opener_scope(invoke));
  };
  plugins.push_back(std::move(opener_plugin));
  const husk::CommandName name = husk::parse_command_name(cmd);
  if (name.is_plugin && name.plugin != "opener") {
    husk::Plugin stand_in;
    stand_in.name = name.plugin;
    stand_in.handle = [&, plugin = name.plugin](husk::Invoke& invoke, const std::string& command) {
      reached.push_back({plugin, command});
      invoke.respond(husk::Answer::success(nullptr));
      return true;
    };
    plugins.push_back(std::move(stand_in));
  }
  return plugins;
}

// The program's rule decides the sender; what must hold of it is checked
// against the two addresses on their own: a sender counts as local only when
// the sending document and the one last committed are both local pages.
husk::Origin sender_origin(const std::string& sender, const std::string& committed) {
  const husk::OriginRules rules = husk::origin_rules(husk::Manifest{});
  husk::Origin origin = husk::message_origin(sender, committed, rules);
  fuzz::require(!origin.is_local() || (husk::request_origin(sender, rules).is_local() &&
                                       husk::request_origin(committed, rules).is_local()),
                "a sender counts as local only when both documents are local");
  return origin;
}

bool starts_with_allowed_scheme(const std::string& url) {
  for (std::string_view prefix : {"mailto:", "tel:", "http://", "https://"})
    if (url.starts_with(prefix)) return true;
  return false;
}

void check_answer(const std::vector<husk::Answer>& answers, const husk::CallbackIds& ids) {
  fuzz::require(answers.size() == 1, "a message is answered exactly once");
  const std::string text = husk::encode_answer(answers.front(), ids);
  fuzz::require(fuzz::valid_utf8(text), "the answer is valid UTF-8", text);
  const auto reply = nlohmann::json::parse(text, nullptr, false);
  fuzz::require(!reply.is_discarded(), "the answer is JSON", text);
  const bool ok = answers.front().ok;
  fuzz::require(reply["ok"] == ok, "the answer says whether it succeeded", text);
  fuzz::require(reply["id"] == (ok ? ids.callback : ids.error), "the answer settles its callback",
                text);
}

void check_open_in_browser(const husk::Request& request, const husk::Answer& answer,
                           const RecordingOpener& opener, std::size_t opened_before) {
  if (!plainly_the_service(request.url) || !plainly_the_service(request.committed_url)) {
    fuzz::require(!answer.ok, "open_in_browser is refused to any other page", request.url);
    fuzz::require(opener.opened.size() == opened_before, "nothing opened for another page",
                  request.url);
    return;
  }
  const auto* args = std::get_if<nlohmann::json>(&request.body);
  const bool has_url =
      args && args->is_object() && args->contains("url") && (*args)["url"].is_string();
  if (!has_url) {
    fuzz::require(!answer.ok, "open_in_browser without a text url is an error");
    fuzz::require(opener.opened.size() == opened_before, "nothing opened without a url");
    return;
  }
  const std::string url = (*args)["url"].get<std::string>();
  fuzz::require(answer.ok && answer.value.is_null(), "open_in_browser answers null", url);
  const bool in_scope = starts_with_allowed_scheme(url) && url.find('\0') == std::string::npos;
  fuzz::require(opener.opened.size() == opened_before + (in_scope ? 1 : 0),
                "open_in_browser opens exactly the addresses of its scope", url);
  if (in_scope)
    fuzz::require(opener.opened.back().path == url, "the address reaches the opener unchanged",
                  url);
}

void route(husk::BridgeMessage message, const husk::CallbackIds& ids, const std::string& sender,
           const std::string& committed) {
  RecordingOpener opener;
  std::vector<Reached> reached;
  const std::vector<husk::Plugin> plugins = plugins_for(message.cmd, opener, reached);
  const husk::CommandHandler handler = [&](husk::Invoke& invoke) {
    return zelt::handle_open_in_browser(invoke, opener, opener_scope(invoke), service());
  };
  std::vector<husk::Answer> answers;
  husk::Invoke invoke;
  invoke.request = {message.cmd, message.body, "main", "main", sender, committed};
  invoke.respond = [&](husk::Answer answer) { answers.push_back(std::move(answer)); };
  const husk::Origin origin = sender_origin(sender, committed);
  husk::route_command(std::move(invoke), origin, {&authority(), &plugins, &handler});

  check_answer(answers, ids);
  for (const auto& hit : reached)
    fuzz::require(
        origin.is_local() || (hit.plugin == husk::kChannelPlugin && hit.command == "fetch"),
        "a remote page reaches no plugin", message.cmd);
  for (const auto& opened : opener.opened) {
    fuzz::require(!opened.with, "the opener is never given a program", opened.path);
    fuzz::require(starts_with_allowed_scheme(opened.path), "the opener gets only scoped addresses",
                  opened.path);
  }
  fuzz::require(opener.revealed.empty() || origin.is_local(), "only local pages reveal files");
  if (message.cmd == zelt::kOpenInBrowser) {
    husk::Request request{message.cmd, message.body, "main", "main", sender, committed};
    check_open_in_browser(request, answers.front(), opener, 0);
  }
}

// The length of a code point of valid UTF-8 starting with `lead`, and how
// many code units the page's string holds it in: two beyond the first plane.
std::size_t point_bytes(unsigned char lead) {
  return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}
std::size_t point_units(std::size_t bytes) { return bytes == 4 ? 2 : 1; }

std::size_t code_units(std::string_view utf8) {
  std::size_t units = 0;
  for (std::size_t i = 0; i < utf8.size(); i += point_bytes(static_cast<unsigned char>(utf8[i])))
    units += point_units(point_bytes(static_cast<unsigned char>(utf8[i])));
  return units;
}

// What the engine hands over for the first `units` code units of valid
// UTF-8: a pair cut in two leaves a lone surrogate, which converts to U+FFFD.
std::string first_code_units(std::string_view utf8, std::size_t units) {
  std::string head;
  std::size_t taken = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    const std::size_t bytes = point_bytes(static_cast<unsigned char>(utf8[i]));
    if (taken + point_units(bytes) > units) {
      if (taken < units) head += "\xEF\xBF\xBD";
      break;
    }
    head += utf8.substr(i, bytes);
    taken += point_units(bytes);
    i += bytes;
  }
  return head;
}

// `start` followed by `padding` 'a', in one buffer kept from input to input:
// a fresh mebibyte each time would take most of the run.
std::string_view padded(std::string_view start, std::size_t padding) {
  static std::string buffer;
  static std::size_t dirty = 0;  // how much of its start is not 'a'
  if (buffer.size() < start.size() + padding) buffer.resize(start.size() + padding, 'a');
  std::fill_n(buffer.begin(), dirty, 'a');
  std::copy(start.begin(), start.end(), buffer.begin());
  dirty = start.size();
  return std::string_view(buffer).substr(0, start.size() + padding);
}

void check_too_long_to_convert(std::string_view start) {
  const std::string lossy = husk::utf8_lossy(start);
  const std::size_t padding = husk::kMaxMessageBytes + 1;
  fuzz::require(husk::exceeds_message_limit(code_units(lossy) + padding),
                "the padded text is too long to convert");
  // The padding is ASCII: the head never reaches past its first units.
  const std::string head_text =
      first_code_units(lossy + std::string(husk::kIdsHeadLength, 'a'), husk::kIdsHeadLength);
  const husk::DecodedMessage whole = husk::decode_bridge_message(padded(lossy, padding));
  const husk::DecodedMessage head = husk::refuse_oversized(head_text);
  fuzz::require(!whole.result && !head.result, "a text over the limit is refused");
  fuzz::require(head.result.error() == whole.result.error(),
                "the head gets the whole text's refusal", head.result.error());
  fuzz::require(whole.result.error().find("larger than") != std::string::npos,
                "the refusal says the message is too large", whole.result.error());
  fuzz::require(head.ids.has_value() == whole.ids.has_value(),
                "the head names callbacks exactly when the whole text does", start);
  if (head.ids)
    fuzz::require(head.ids->callback == whole.ids->callback && head.ids->error == whole.ids->error,
                  "the head names the whole text's callbacks", start);
}

std::string_view take_line(std::string_view& rest) {
  const auto end = rest.find('\n');
  const std::string_view line = rest.substr(0, end);
  rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
  return line;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The program matches scopes under the user's locale, UTF-8 on a desktop.
  std::setlocale(LC_ALL, "C.UTF-8");
  (void)authority();  // a grant that does not resolve fails here, not per input
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  const std::string sender(take_line(rest));
  const std::string committed(take_line(rest));
  if (!rest.empty() && rest.front() == '\x01') {
    check_too_long_to_convert(rest.substr(1));
    return 0;
  }
  husk::DecodedMessage decoded = husk::decode_bridge_message(rest);
  if (!decoded.ids) return 0;  // nobody to answer: the bridge drops it
  if (!decoded.result) {
    check_answer({husk::Answer::error(decoded.result.error())}, *decoded.ids);
    return 0;
  }
  route(*std::move(decoded.result), *decoded.ids, sender, committed);
  return 0;
}
