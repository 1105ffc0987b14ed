// The bridge's message format: what the native side makes of the texts a
// page can send, and the answer texts it sends back.
#include <gtest/gtest.h>

#include "husk/core/ipc_message.hpp"

namespace {

using husk::BytesPayload;
using husk::decode_bridge_message;

// Feeds texts a page could send to decode_bridge_message and checks two results that are
// independent of each other: the callback ids, without which nobody can be answered, and the
// request or the reason it was refused. Further tests take the helpers one at a time: answering an
// oversized message from its head, repairing surrogate escapes, measuring nesting and encoding
// answers. Many inputs start with this constant, an object left open after its two ids so that a
// test can append the rest.
const std::string kIds = R"({"callback":11,"error":12,)";

// The brackets sit inside the message object and its args object, so the text nests two levels
// deeper than the given depth.
std::string nested(int depth) {
  return kIds + R"("cmd":"x","args":{"a":)" + std::string(depth, '[') + std::string(depth, ']') +
         "}}";
}

TEST(IpcMessage, DecodesRequestsAndRefusesMalformedOnes) {
  struct Case {
    std::string text;
    bool answered;        // callback ids were found
    const char* refusal;  // nullptr: a request
  };
  // Ids are unsigned 32-bit numbers, so -1 and 4294967296, one past the largest, count as no ids.
  // When the text does not parse, they are still found at its front if callback comes before
  // error, as kIds writes them; with the order reversed, the broken message has none.
  const Case cases[] = {
      {kIds + R"("cmd":"open_in_browser","args":{"url":"https://x"}})", true, nullptr},
      {kIds + R"("cmd":"open_in_browser"})", true, nullptr},
      {kIds + R"("cmd":"c","args":{},"options":{"headers":{}}})", true, nullptr},
      // Arguments of any shape and an empty name are the gate's to answer.
      {kIds + R"("cmd":"c","args":[1]})", true, nullptr},
      {kIds + R"("cmd":"c","args":null})", true, nullptr},
      {kIds + R"("cmd":"c","args":"x"})", true, nullptr},
      {kIds + R"("cmd":"c","args":5})", true, nullptr},
      {kIds + R"("cmd":""})", true, nullptr},
      {kIds + R"("args":{}})", true, "invalid IPC message: no command name"},
      {kIds + R"("cmd":5})", true, "invalid IPC message: no command name"},
      {kIds + R"("cmd":"c","bytes":"not base64!"})", true,
       "invalid IPC message: the byte body is not base64 text"},
      {kIds + R"("cmd":"c","bytes":7})", true,
       "invalid IPC message: the byte body is not base64 text"},
      // Ids read from a message that cannot be parsed as a whole.
      {kIds + "\"cmd\":\"c\",\"args\":{\"u\":\"\xff\"}}", true, "invalid IPC message: not JSON"},
      {kIds + R"("cmd":"c",)", true, "invalid IPC message: not JSON"},
      {nested(100000), true, "invalid IPC message: nested too deeply"},
      {kIds + R"("cmd":"c","args":{"big":")" + std::string(husk::kMaxMessageBytes, 'a') + "\"}}",
       true, "invalid IPC message: larger than 1048576 bytes"},
      // No ids: nobody can be answered.
      {R"({"cmd":"open_in_browser","args":{}})", false, nullptr},
      {R"({"callback":1,"cmd":"c"})", false, nullptr},
      {R"({"callback":-1,"error":2,"cmd":"c"})", false, nullptr},
      {R"({"callback":4294967296,"error":2,"cmd":"c"})", false, nullptr},
      {R"(["callback",1,"error",2])", false, "invalid IPC message: not an object"},
      {"", false, "invalid IPC message: not JSON"},
      {"\"just text\"", false, "invalid IPC message: not an object"},
      {std::string(200000, '['), false, "invalid IPC message: nested too deeply"},
      {R"({"error":2,"callback":1,)", false, "invalid IPC message: not JSON"},
  };
  for (const auto& c : cases) {
    // Some of these texts exceed a megabyte, so a failure prints only the beginning.
    const std::string shown = c.text.substr(0, 80);
    husk::DecodedMessage decoded = decode_bridge_message(c.text);
    EXPECT_EQ(decoded.ids.has_value(), c.answered) << shown;
    if (c.answered) {
      // Every row marked as answered starts with kIds, hence the fixed 11 and 12.
      EXPECT_EQ(decoded.ids->callback, 11u) << shown;
      EXPECT_EQ(decoded.ids->error, 12u) << shown;
    }
    if (c.refusal) {
      ASSERT_FALSE(decoded.result) << shown;
      EXPECT_EQ(decoded.result.error(), c.refusal) << shown;
    } else if (c.answered) {
      // Rows with neither ids nor a refusal text leave the result unchecked; for them only the
      // absence of ids matters.
      EXPECT_TRUE(decoded.result) << shown;
    }
  }
}

// A message too long to convert is answered from its head: exactly as the
// whole text would have been, whatever the head holds.
TEST(IpcMessage, AnOversizedMessageIsAnsweredFromItsHeadAsFromTheWhole) {
  // The padding alone is over the limit, so even the empty head makes an oversized message.
  const std::string padding(husk::kMaxMessageBytes + 1, 'a');
  const std::string heads[] = {
      R"({"callback":11,"error":12,"cmd":"x","args":{"a":")",
      R"({"callback":4294967295,"error":4294967295,"cmd":"x","args":")",
      R"({"callback":0,"error":0})",
      R"({"callback":011,"error":12,)",  // not as JSON writes a number
      R"({"callback":11,"error":0012,)",
      R"({"callback":11,"error":4294967296,)",
      R"({"callback":11,"error":)" + std::string(60, '1'),
      R"({"error":12,"callback":11,)",
      R"( {"callback":11,"error":12,)",
      "",
  };
  for (const auto& head : heads) {
    const std::string text = head + padding;
    const husk::DecodedMessage whole = decode_bridge_message(text);
    const husk::DecodedMessage from_head =
        husk::refuse_oversized(std::string_view(text).substr(0, husk::kIdsHeadLength));
    ASSERT_FALSE(whole.result) << head;
    ASSERT_FALSE(from_head.result) << head;
    EXPECT_EQ(from_head.result.error(), "invalid IPC message: larger than 1048576 bytes");
    EXPECT_EQ(whole.result.error(), from_head.result.error()) << head;
    // The two readings are compared with each other, not with a fixed value, which is why the
    // heads need no expected column.
    ASSERT_EQ(whole.ids.has_value(), from_head.ids.has_value()) << head;
    if (whole.ids) {
      EXPECT_EQ(whole.ids->callback, from_head.ids->callback) << head;
      EXPECT_EQ(whole.ids->error, from_head.ids->error) << head;
    }
  }
  // Two fixed results anchor the comparison above, which would also hold if both readings were
  // wrong in the same way. The fourth head writes 011, and JSON allows no leading zero.
  EXPECT_EQ(husk::refuse_oversized(heads[0]).ids->error, 12u);
  EXPECT_FALSE(husk::refuse_oversized(heads[3]).ids);
  // A length in UTF-16 code units over the limit is over it in UTF-8 too;
  // at the limit the text must be converted to tell.
  EXPECT_FALSE(husk::exceeds_message_limit(husk::kMaxMessageBytes));
  // Each UTF-16 unit becomes at least one byte of UTF-8, so 1048577 units are certainly too many.
  // Exactly 1048576 may fit, if all are ASCII, or take twice the room, if all are "é".
  EXPECT_TRUE(husk::exceeds_message_limit(husk::kMaxMessageBytes + 1));
}

TEST(IpcMessage, ArgumentsAndBytesArriveAsSent) {
  auto args = decode_bridge_message(
      kIds + R"("cmd":"open_in_browser","args":{"url":"mailto:a b;$(x)&","n":[1,{"k":null}]}})");
  const auto& message = *args.result;
  EXPECT_EQ(message.cmd, "open_in_browser");
  // Compared as parsed values, so spacing and key order play no part, while the shell characters
  // in the URL must arrive unchanged.
  EXPECT_EQ(std::get<nlohmann::json>(message.body),
            nlohmann::json::parse(R"({"url":"mailto:a b;$(x)&","n":[1,{"k":null}]})"));

  auto none = decode_bridge_message(kIds + R"("cmd":"c"})");
  // Missing arguments become an empty object, so a command can look up its keys without a special
  // case.
  EXPECT_EQ(std::get<nlohmann::json>(none.result->body), nlohmann::json::object());

  // The length is given because the first byte is zero and would otherwise end the string at once.
  // "aGk" shows that the padding may be left out, and the empty text gives an empty byte body, not
  // a JSON one.
  const std::pair<const char*, std::string> bytes[] = {
      {"AAEC/w==", std::string("\x00\x01\x02\xff", 4)}, {"aGk", "hi"}, {"", ""}};
  for (const auto& [base64, raw] : bytes) {
    auto decoded = decode_bridge_message(kIds + R"("cmd":"c","bytes":")" + base64 + "\"}");
    const auto& body = decoded.result->body;
    ASSERT_TRUE(std::holds_alternative<BytesPayload>(body)) << base64;
    EXPECT_EQ(std::get<BytesPayload>(body).bytes, raw) << base64;
  }
}

TEST(IpcMessage, LoneSurrogateEscapesBecomeReplacementCharacters) {
  struct Case {
    const char* json;
    const char* text;  // the string value once decoded
  };
  const Case cases[] = {
      {R"("\ud800")", "\xEF\xBF\xBD"},
      {R"("a\udfffb")",
       "a\xEF\xBF\xBD"
       "b"},
      {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},  // a pair stays a pair
      {R"("\ud83d\ud83d\ude00")", "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
      {R"("\ude00\ud83d")", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {R"("\\ud800")", "\\ud800"},  // an escaped backslash, not an escape
      {R"("\u00e9\n\"")", "\xC3\xA9\n\""},
  };
  for (const auto& c : cases) {
    const std::string repaired = husk::replace_lone_surrogate_escapes(c.json);
    // The repair has to come before parsing, because the JSON parser rejects a lone surrogate
    // escape. With exceptions turned off, a failure shows as a discarded value.
    auto value = nlohmann::json::parse(repaired, nullptr, false);
    ASSERT_FALSE(value.is_discarded()) << c.json << " -> " << repaired;
    EXPECT_EQ(value.get<std::string>(), c.text) << c.json;
  }
  // Outside strings nothing changes, whatever it looks like.
  EXPECT_EQ(husk::replace_lone_surrogate_escapes(R"({"a":1} \ud800)"), R"({"a":1} \ud800)");
  // The same repair seen through the full decoder, which would otherwise refuse the whole message
  // as not JSON.
  auto decoded = decode_bridge_message(kIds + R"("cmd":"c","args":{"u":"x\ud800"}})");
  EXPECT_EQ(std::get<nlohmann::json>(decoded.result->body)["u"], "x\xEF\xBF\xBD");
}

TEST(IpcMessage, NestingIsCountedOutsideStringsOnly) {
  // The limit itself is allowed: 64 levels pass and 65 do not.
  const std::pair<std::string, bool> cases[] = {
      {std::string(64, '[') + std::string(64, ']'), false},
      {std::string(65, '[') + std::string(65, ']'), true},
      {"\"" + std::string(1000, '[') + "\"", false},
      {R"("\"[[[[")", false},
      {"[{\"a\":[{}]}]", false},
  };
  for (const auto& [text, deeper] : cases)
    EXPECT_EQ(husk::nests_deeper_than(text, 64), deeper) << text.substr(0, 40);
  EXPECT_TRUE(husk::nests_deeper_than("[[[", 2));
  // Depth is what counts, not the number of brackets: four open here, but never more than two at a
  // time. The line before shows that unclosed brackets count as well.
  EXPECT_FALSE(husk::nests_deeper_than("[[][][]]", 2));
}

TEST(IpcMessage, AnswersNameTheCallbackThatSettlesTheCall) {
  const husk::CallbackIds ids{7, 8};
  // A success goes to the callback id, 7, and an error to the error id, 8. A byte that is not
  // valid UTF-8 is sent as U+FFFD, so the page still gets an answer it can parse.
  const std::pair<husk::Answer, const char*> cases[] = {
      {husk::Answer::success(nullptr), R"({"id":7,"ok":true,"value":null})"},
      {husk::Answer::success({{"a", 1}}), R"({"id":7,"ok":true,"value":{"a":1}})"},
      {husk::Answer::error("Command x not found"),
       R"({"id":8,"ok":false,"value":"Command x not found"})"},
      {husk::Answer::error("bad \xff byte"),
       "{\"id\":8,\"ok\":false,\"value\":\"bad \xEF\xBF\xBD byte\"}"},
  };
  for (const auto& [answer, text] : cases) EXPECT_EQ(husk::encode_answer(answer, ids), text);
}

}  // namespace
