#include "husk/core/ipc_message.hpp"

namespace husk {
namespace {

const std::string kInvalid = "invalid IPC message: ";

int base64_value(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

std::variant<BridgeMessage, std::string> read_body(const nlohmann::json& message, std::string cmd) {
  auto bytes = message.find("bytes");
  if (bytes != message.end()) {
    std::string raw;
    if (!bytes->is_string() || !decode_base64(bytes->get_ref<const std::string&>(), raw))
      return kInvalid + "the byte body is not base64 text";
    return BridgeMessage{std::move(cmd), BytesPayload{std::move(raw)}};
  }
  auto args = message.find("args");
  if (args == message.end()) return BridgeMessage{std::move(cmd), nlohmann::json::object()};
  if (!args->is_object()) return kInvalid + "the arguments are not an object";
  return BridgeMessage{std::move(cmd), *args};
}

}  // namespace

bool nests_deeper_than(std::string_view text, int limit) {
  int depth = 0;
  bool in_string = false, escaped = false;
  for (char c : text) {
    if (in_string) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

bool decode_base64(std::string_view text, std::string& out) {
  while (!text.empty() && text.back() == '=') text.remove_suffix(1);
  if (text.size() % 4 == 1) return false;
  out.clear();
  out.reserve(text.size() * 3 / 4);
  unsigned buffer = 0;
  int bits = 0;
  for (unsigned char c : text) {
    int v = base64_value(c);
    if (v < 0) return false;
    buffer = (buffer << 6) | static_cast<unsigned>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((buffer >> bits) & 0xFF);
    }
  }
  return true;
}

std::variant<BridgeMessage, std::string> decode_bridge_message(std::string_view text) {
  if (text.size() > kMaxMessageBytes)
    return kInvalid + "larger than " + std::to_string(kMaxMessageBytes) + " bytes";
  if (nests_deeper_than(text, kMaxNestingDepth)) return kInvalid + "nested too deeply";
  // No exceptions: a parse failure (invalid UTF-8 included) is a discarded value.
  nlohmann::json message = nlohmann::json::parse(text, nullptr, false);
  if (message.is_discarded()) return kInvalid + "not JSON";
  if (!message.is_object()) return kInvalid + "not an object";
  auto cmd = message.find("cmd");
  if (cmd == message.end() || !cmd->is_string() || cmd->get_ref<const std::string&>().empty())
    return kInvalid + "no command name";
  return read_body(message, cmd->get<std::string>());
}

std::string encode_answer(const Answer& answer) {
  nlohmann::json reply = {{"ok", answer.ok}, {"value", answer.value}};
  return reply.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace husk
