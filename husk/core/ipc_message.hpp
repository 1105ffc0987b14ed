#pragma once
// The text format of the script bridge: what page script sends (a command
// name and its arguments, or a raw byte body) and the answer text it gets.
#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

#include "husk/core/command.hpp"

namespace husk {

// Larger messages are refused unread: nothing the shell or the program takes
// comes near this, and a page must not make the native side parse megabytes.
inline constexpr std::size_t kMaxMessageBytes = 1024 * 1024;
// Deeper JSON is refused before parsing; real arguments nest a few levels.
inline constexpr int kMaxNestingDepth = 64;

struct BridgeMessage {
  std::string cmd;
  std::variant<nlohmann::json, BytesPayload> body;
};

// Reads {"cmd": text, "args": object} or {"cmd": text, "bytes": base64 text};
// absent arguments are an empty object. Anything else gives the reason it
// was refused.
std::variant<BridgeMessage, std::string> decode_bridge_message(std::string_view text);

// {"ok": bool, "value": ...}: the text the page side turns into a resolved
// or rejected promise. Never throws; invalid UTF-8 in texts is replaced.
std::string encode_answer(const Answer& answer);

// True when JSON text nests arrays and objects deeper than `limit`
// (brackets inside strings do not count).
bool nests_deeper_than(std::string_view json_text, int limit);

// Standard base64 with optional padding; nullopt-like failure as false.
bool decode_base64(std::string_view text, std::string& out);

}  // namespace husk
