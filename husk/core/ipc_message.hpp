#pragma once
// The text format of the script bridge: what page script sends (a command
// name and its arguments, or a raw byte body, with the ids of the two
// callbacks that settle the call) and the answer text it gets back.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "husk/core/command.hpp"
#include "husk/core/result.hpp"

namespace husk {

// Larger messages are refused: nothing the shell or the program takes comes
// near this, and a page must not make the program copy or parse megabytes.
// The bridge's own script world refuses them before they leave the page's
// process (husk/js/bridge_world.js); what reaches the native end anyway is
// measured before a byte of it is converted (`exceeds_message_limit`), and
// answered from its head alone (`refuse_oversized`).
inline constexpr std::size_t kMaxMessageBytes = 1024 * 1024;
// How much of a message's start the ids can take as the page's bridge writes
// them: {"callback":4294967295,"error":4294967295 is 41 bytes.
inline constexpr std::size_t kIdsHeadLength = 64;
// Deeper JSON is refused before parsing; real arguments nest a few levels.
inline constexpr int kMaxNestingDepth = 64;

// The page's callbacks for success and failure of one call.
struct CallbackIds {
  std::uint32_t callback = 0;
  std::uint32_t error = 0;
};

struct BridgeMessage {
  std::string cmd;
  std::variant<nlohmann::json, BytesPayload> body;
};

struct DecodedMessage {
  // Absent when the message names no callbacks: then nobody can be answered
  // and the message is dropped.
  std::optional<CallbackIds> ids;
  // The request, or the reason it was refused (answered to `ids`).
  Result<BridgeMessage> result;
};

// Whether a text of `utf16_units` code units (its length as the page's
// string) is over the limit however it converts: UTF-8 is never shorter
// than UTF-16, so such a text need not be converted to be refused.
bool exceeds_message_limit(std::size_t utf16_units);

// The answer to a message refused for its size, read from `head`, its first
// kIdsHeadLength code units (or bytes) or more: the same answer
// decode_bridge_message gives the whole text. The ids are read only when the
// message starts the way the page's bridge writes them, in plain decimal.
DecodedMessage refuse_oversized(std::string_view head);

// Reads {"callback": n, "error": n, "cmd": text, "args": object} or the same
// with "bytes": base64 text instead of "args"; absent arguments are an empty
// object. The ids are read even from a message refused for its size or depth
// when it starts the way the page's bridge writes them.
DecodedMessage decode_bridge_message(std::string_view text);

// {"id": n, "ok": bool, "value": ...}: `id` is the callback that settles the
// page's call. Never throws; invalid UTF-8 in texts is replaced.
std::string encode_answer(const Answer& answer, const CallbackIds& ids);

// True when JSON text nests arrays and objects deeper than `limit`
// (brackets inside strings do not count).
bool nests_deeper_than(std::string_view json_text, int limit);

// JSON text with every escaped lone UTF-16 surrogate ("\ud800" without its
// partner) written as U+FFFD, which is what a page's string holding one
// amounts to. The JSON reader refuses such escapes outright.
std::string replace_lone_surrogate_escapes(std::string_view json_text);

// Standard base64 with optional padding; false when the text is not base64.
bool decode_base64(std::string_view text, std::string& out);

}  // namespace husk
