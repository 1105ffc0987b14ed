#include "husk/core/ipc_message.hpp"

#include <charconv>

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

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The code unit of "\uXXXX" at `at` (pointing at the backslash), or -1.
long unicode_escape_at(std::string_view text, std::size_t at) {
  // The -1 is neither kind of surrogate, so callers can test the result directly. The length check
  // also lets a caller ask at a position past the end.
  if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') return -1;
  long value = 0;
  for (std::size_t i = at + 2; i < at + 6; ++i) {
    int digit = hex_value(text[i]);
    if (digit < 0) return -1;
    value = value * 16 + digit;
  }
  return value;
}

bool is_high_surrogate(long unit) { return unit >= 0xD800 && unit <= 0xDBFF; }

// Whether the text has any "\uD8".."\uDF" escape at all: most messages have
// none and are parsed as they are, without a repaired copy.
bool may_hold_surrogate_escapes(std::string_view text) {
  for (auto at = text.find("\\u"); at != std::string_view::npos; at = text.find("\\u", at + 2)) {
    if (at + 3 < text.size() && (text[at + 2] == 'd' || text[at + 2] == 'D')) return true;
  }
  return false;
}
bool is_low_surrogate(long unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Reads `"name":<digits>` at `at`; moves `at` past it. Plain decimal only, as
// JSON writes a number (no leading zero): its end is then never more than
// ten digits away, which is what lets a head of the text stand for all of it.
bool read_id(std::string_view text, std::size_t& at, std::string_view name, std::uint32_t& out) {
  const std::string key = "\"" + std::string(name) + "\":";
  if (text.substr(at, key.size()) != key) return false;
  at += key.size();
  if (at + 1 < text.size() && text[at] == '0' && text[at + 1] >= '0' && text[at + 1] <= '9')
    return false;
  auto [end, ec] = std::from_chars(text.data() + at, text.data() + text.size(), out);
  if (ec != std::errc() || end == text.data() + at) return false;
  at = static_cast<std::size_t>(end - text.data());
  return true;
}

// The ids of a message that starts as the page's bridge writes it:
// {"callback":N,"error":M,... — read without parsing the rest.
std::optional<CallbackIds> leading_ids(std::string_view text) {
  CallbackIds ids;
  std::size_t at = 1;
  if (text.empty() || text[0] != '{') return std::nullopt;
  if (!read_id(text, at, "callback", ids.callback)) return std::nullopt;
  if (at >= text.size() || text[at++] != ',') return std::nullopt;
  if (!read_id(text, at, "error", ids.error)) return std::nullopt;
  return ids;
}

std::optional<std::uint32_t> id_field(const nlohmann::json& message, const char* name) {
  auto it = message.find(name);
  // The parser stores -1 as signed and 1.0 as floating point, so both are refused here. The 64-bit
  // read then lets 4294967296 be caught before the cast would wrap it to 0.
  if (it == message.end() || !it->is_number_unsigned()) return std::nullopt;
  auto value = it->get<std::uint64_t>();
  if (value > UINT32_MAX) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

std::optional<CallbackIds> ids_of(const nlohmann::json& message) {
  auto callback = id_field(message, "callback");
  auto error = id_field(message, "error");
  // One id alone is not enough, because encode_answer picks one or the other by the outcome.
  if (!callback || !error) return std::nullopt;
  return CallbackIds{*callback, *error};
}

Result<BridgeMessage> read_request(const nlohmann::json& message) {
  // An empty name is still a name: the gate answers that no such command exists.
  auto cmd = message.find("cmd");
  if (cmd == message.end() || !cmd->is_string()) return Failure{kInvalid + "no command name"};
  auto bytes = message.find("bytes");
  // A message with both "bytes" and "args" is read as bytes; its args are not looked at.
  if (bytes != message.end()) {
    std::string raw;
    if (!bytes->is_string() || !decode_base64(bytes->get_ref<const std::string&>(), raw))
      return Failure{kInvalid + "the byte body is not base64 text"};
    return BridgeMessage{cmd->get<std::string>(), BytesPayload{std::move(raw)}};
  }
  // Arguments of any shape go on to the gate and the command, which answer
  // for them: a refused command is refused whatever it was given, and a
  // command reads its named arguments from what it got.
  auto args = message.find("args");
  if (args == message.end())
    return BridgeMessage{cmd->get<std::string>(), nlohmann::json::object()};
  return BridgeMessage{cmd->get<std::string>(), *args};
}

}  // namespace

bool nests_deeper_than(std::string_view text, int limit) {
  int depth = 0;
  bool in_string = false, escaped = false;
  for (char c : text) {
    if (in_string) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      // With limit 2, "[[" passes and a third open bracket returns true without reading the rest.
      if (++depth > limit) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

std::string replace_lone_surrogate_escapes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (!in_string || c != '\\') {
      if (c == '"') in_string = !in_string;
      out += c;
      continue;
    }
    const long unit = unicode_escape_at(text, i);
    if (is_high_surrogate(unit) && is_low_surrogate(unicode_escape_at(text, i + 6))) {
      out.append(text.substr(i, 12));
      i += 11;
    } else if (is_high_surrogate(unit) || is_low_surrogate(unit)) {
      // Only this escape is replaced, so whatever follows it is judged on its own.
      out += "\\ufffd";
      i += 5;
    } else if (i + 1 < text.size()) {
      out.append(text.substr(i, 2));  // any other escape, kept whole
      ++i;
    } else {
      out += c;
    }
  }
  return out;
}

bool decode_base64(std::string_view text, std::string& out) {
  while (!text.empty() && text.back() == '=') text.remove_suffix(1);
  // Four characters carry three bytes, so a remainder of one holds 6 bits, too few for a byte.
  if (text.size() % 4 == 1) return false;
  out.clear();
  out.reserve(text.size() * 3 / 4);
  unsigned buffer = 0;
  int bits = 0;
  for (unsigned char c : text) {
    int v = base64_value(c);
    if (v < 0) return false;
    // Bits enter from the right and leave eight at a time: "TQ" gives 19 and 16, so the buffer is
    // 1232 with 12 bits, and shifted right by 4 that is 77, "M". The 4 bits left over are dropped.
    buffer = (buffer << 6) | static_cast<unsigned>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((buffer >> bits) & 0xFF);
    }
  }
  return true;
}

bool exceeds_message_limit(std::size_t utf16_units) { return utf16_units > kMaxMessageBytes; }

DecodedMessage refuse_oversized(std::string_view head) {
  return {leading_ids(head),
          Failure{kInvalid + "larger than " + std::to_string(kMaxMessageBytes) + " bytes"}};
}

DecodedMessage decode_bridge_message(std::string_view text) {
  if (text.size() > kMaxMessageBytes) return refuse_oversized(text);
  if (nests_deeper_than(text, kMaxNestingDepth))
    return {leading_ids(text), Failure{kInvalid + "nested too deeply"}};
  // No exceptions: a parse failure (invalid UTF-8 included) is a discarded value.
  nlohmann::json message =
      may_hold_surrogate_escapes(text)
          ? nlohmann::json::parse(replace_lone_surrogate_escapes(text), nullptr, false)
          : nlohmann::json::parse(text, nullptr, false);
  if (message.is_discarded()) return {leading_ids(text), Failure{kInvalid + "not JSON"}};
  if (!message.is_object()) return {std::nullopt, Failure{kInvalid + "not an object"}};
  return {ids_of(message), read_request(message)};
}

std::string encode_answer(const Answer& answer, const CallbackIds& ids) {
  nlohmann::json reply = {
      {"id", answer.ok ? ids.callback : ids.error}, {"ok", answer.ok}, {"value", answer.value}};
  // By default dump throws on invalid UTF-8, hence the replace handler; the indent of -1 keeps the
  // JSON on one line.
  return reply.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace husk
