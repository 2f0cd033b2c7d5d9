/*
 * Pins the exact text that passes between the page and the program. Requests are parsed into a
 * command with a JSON or byte payload, or refused with an error code. Replies and events are built
 * as text and compared character by character, so a change of key order or escaping fails here.
 * The last test settles which addresses count as the application's own pages.
 */
#include "ui/bridge_messages.hpp"

#include <gtest/gtest.h>

#include <string>

#include "ui/app_origin.hpp"

namespace wendle::ui {
namespace {

using base::JsonValue;

TEST(BridgeRequest, CarriesTheCommandAndItsJsonOrBytePayload) {
  auto json =
      parse_bridge_request(R"({"command":"editor_page","payload":{"sessionId":"s","page":2}})");
  ASSERT_TRUE(json) << json.error().code;
  EXPECT_EQ(json->command, "editor_page");
  // std::get throws if the body holds the other alternative, so this also checks that the payload
  // was kept as JSON.
  EXPECT_EQ(std::get<JsonValue>(json->payload.body),
            JsonValue::parse(R"({"sessionId":"s","page":2})"));

  auto bare = parse_bridge_request(R"({"command":"editor_fonts"})");
  ASSERT_TRUE(bare) << bare.error().code;
  EXPECT_EQ(std::get<JsonValue>(bare->payload.body), JsonValue::object())
      << "no payload is an empty object";

  // Base64 in the standard alphabet: A, P, +, A are 0, 15, 62, 0, whose 24 bits regroup as 00 ff
  // 80.
  auto bytes = parse_bridge_request(R"({"command":"x","bytes":"AP+A"})");
  ASSERT_TRUE(bytes) << bytes.error().code;
  EXPECT_EQ(std::get<std::vector<std::uint8_t>>(bytes->payload.body),
            (std::vector<std::uint8_t>{0x00, 0xff, 0x80}));
}

TEST(BridgeRequest, MalformedMessagesAreRefused) {
  // In turn: no command, a command that is not a string, an unknown key, both kinds of payload at
  // once (even with empty bytes), bad base64, an array at the top, and text that is not JSON.
  for (const char* text : {R"({"payload":{}})", R"({"command":7})", R"({"command":"x","extra":1})",
                           R"({"command":"x","payload":{},"bytes":""})",
                           R"({"command":"x","bytes":"not base64!"})", R"(["x"])", "not json"}) {
    auto request = parse_bridge_request(text);
    ASSERT_FALSE(request) << text;
    EXPECT_TRUE(request.error().code.starts_with("invalid bridge message")) << request.error().code;
  }
}

// The page refuses a payload nested deeper than 126 arrays and objects before posting it
// (web/src/bridge/jsonCheck.ts): the envelope around it is the 127th level the reader allows.
TEST(BridgeRequest, ReadsAPayloadNested126DeepAndRefuses127) {
  // Nests empty arrays: envelope(2) has the payload [[]]. The enclosing object adds one level, so
  // 126 gives 127 in all.
  auto envelope = [](int levels) {
    return R"({"command":"x","payload":)" + std::string(levels, '[') + std::string(levels, ']') +
           "}";
  };
  auto deepest = parse_bridge_request(envelope(126));
  ASSERT_TRUE(deepest) << deepest.error().code;
  auto deeper = parse_bridge_request(envelope(127));
  ASSERT_FALSE(deeper);
  // The message is checked so that a refusal for another reason doesn't pass as the depth limit.
  EXPECT_TRUE(deeper.error().code.starts_with("invalid bridge message: recursion limit exceeded"))
      << deeper.error().code;
}

TEST(BridgeReply, WrapsJsonTicketsAndErrorsInOneEnvelope) {
  // The argument is already JSON text and goes in as it stands, so "null" comes out as the literal
  // and not as a quoted string.
  EXPECT_EQ(json_reply_text(R"({"a":[1,null]})"), R"({"json":{"a":[1,null]}})");
  EXPECT_EQ(json_reply_text("null"), R"({"json":null})");
  EXPECT_EQ(bytes_reply_text("0af3", 1048576), R"({"bytes":{"ticket":"0af3","length":1048576}})");
  // The whole text, a NUL byte and what follows it included.
  constexpr char kWithNul[] = "Command a\0b \"x\" not found";
  // The explicit length drops only the terminating NUL. Built from the bare pointer, the view
  // would end at the inner one, after "Command a".
  EXPECT_EQ(error_reply_text(std::string_view(kWithNul, sizeof(kWithNul) - 1)),
            R"({"error":"Command a\u0000b \"x\" not found"})");
}

TEST(EventScript, EveryTextIsAJsonLiteralThatCannotEndTheCall) {
  // The ?. makes the call do nothing while the page has not defined the function. A null payload
  // is still passed as an argument.
  EXPECT_EQ(event_script("document-open-changed", nullptr),
            R"(window.__wendleEvent?.("document-open-changed",null);)");
  // A name or payload that tries to close the string and the call stays inside its literal.
  EXPECT_EQ(event_script("x\"); alert(1); (\"", JsonValue{{"t", "</script>\\"}}),
            R"(window.__wendleEvent?.("x\"); alert(1); (\"",{"t":"</script>\\"});)");
  // Line and paragraph separators are escaped; invalid UTF-8 becomes U+FFFD.
  EXPECT_EQ(event_script("e", JsonValue("a\u2028b\u2029")),
            R"(window.__wendleEvent?.("e","a\u2028b\u2029");)");
  // 0xff can't occur in UTF-8 and 0xc3 lacks its second byte. Each becomes ef bf bd, the UTF-8
  // form of U+FFFD.
  EXPECT_EQ(event_script("e\xff", JsonValue(std::string("\xc3"))),
            "window.__wendleEvent?.(\"e\xef\xbf\xbd\",\"\xef\xbf\xbd\");");
}

TEST(AppOrigin, OnlyTheAppsOwnPagesAreInside) {
  // A leading slash is optional and is not doubled in the address.
  EXPECT_EQ(app_url("index.html"), "wendle://app/index.html");
  EXPECT_EQ(app_url("/a/b.js"), "wendle://app/a/b.js");
  for (const char* inside : {"wendle://app/", "wendle://app/index.html", "wendle://app/a/b?c#d"}) {
    EXPECT_TRUE(is_app_url(inside)) << inside;
  }
  for (const char* outside :
       {"wendle://app", "wendle://app.evil/", "wendle://app@evil/", "wendle://app:81/",
        "wendle://other/", "https://app/", "file:///etc/passwd", "about:blank", "data:text/html,x",
        "", "WENDLE://APP/"}) {
    EXPECT_FALSE(is_app_url(outside)) << outside;
  }
}

}  // namespace
}  // namespace wendle::ui
