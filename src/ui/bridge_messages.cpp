/*
 * Translates between the bridge's JSON texts and the shell's types. Incoming text is decoded into
 * a BridgeEnvelope, whose two optional fields parse_bridge_request folds into one payload.
 * Outgoing replies are built as JSON text, while events become a line of JavaScript whose
 * arguments pass through javascript_safe.
 */
#include "ui/bridge_messages.hpp"

#include <optional>

#include "base/base64.hpp"
#include "base/json_record.hpp"
#include "base/json_writer.hpp"
#include "base/utf8.hpp"

namespace wendle::ui {
namespace {

struct BridgeEnvelope {
  std::string command;
  std::optional<base::JsonValue> payload;
  std::optional<std::string> bytes;
};

}  // namespace
}  // namespace wendle::ui

// The specialisation has to stand in a namespace that encloses wendle::base, so the inner ones are
// closed around it. It comes before parse_bridge_request, whose decoding uses it.
template <>
struct wendle::base::JsonRecord<wendle::ui::BridgeEnvelope> {
  using R = wendle::ui::BridgeEnvelope;
  static constexpr auto spec =
      record<R>("BridgeEnvelope", UnknownKeys::reject, required("command", &R::command),
                optional<AnyCodec>("payload", &R::payload), optional("bytes", &R::bytes));
};

namespace wendle::ui {
namespace {

// JSON text as JavaScript source: outside strings JSON text is ASCII, so replacing bytes can only
// touch string contents, where the escapes mean the same characters.
std::string javascript_safe(std::string json) {
  // Repaired before the scan: in valid UTF-8 the byte E2 only starts a character, so the match
  // below cannot begin in the middle of one.
  if (!base::is_valid_utf8(json)) json = base::lossy_utf8(json);
  std::string out;
  out.reserve(json.size());
  for (std::size_t i = 0; i < json.size(); ++i) {
    // U+2028 and U+2029 are E2 80 A8 and E2 80 A9.
    if (static_cast<unsigned char>(json[i]) == 0xE2 && i + 2 < json.size() &&
        static_cast<unsigned char>(json[i + 1]) == 0x80 &&
        (static_cast<unsigned char>(json[i + 2]) == 0xA8 ||
         static_cast<unsigned char>(json[i + 2]) == 0xA9)) {
      out += static_cast<unsigned char>(json[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
      // Skips two bytes and the loop's own step the third: a match at index 2 writes the six
      // characters of the escape and goes on at index 5.
      i += 2;
    } else {
      out += json[i];
    }
  }
  return out;
}

}  // namespace

base::Result<BridgeRequest> parse_bridge_request(std::string_view json_text) {
  auto envelope = base::decode_from_text<BridgeEnvelope>(json_text);
  if (!envelope) return base::fail("invalid bridge message: " + envelope.error().message);
  BridgeRequest request{std::move(envelope->command), {}};
  // Presence decides, not content: an empty "bytes" text still takes this branch, and a message
  // with both fields is refused rather than one being preferred.
  if (envelope->bytes) {
    if (envelope->payload) return base::fail("invalid bridge message: both payload and bytes");
    auto bytes = base::base64_decode(*envelope->bytes);
    if (!bytes) return base::fail("invalid bridge message: bytes are not Base64");
    request.payload.body = std::move(*bytes);
  } else {
    request.payload.body =
        envelope->payload ? std::move(*envelope->payload) : base::JsonValue::object();
  }
  return request;
}

// The answer is spliced in without being parsed, so [1,2] becomes {"json":[1,2]} and malformed
// text would spoil the whole envelope.
std::string json_reply_text(std::string_view answer_json) {
  std::string text = "{\"json\":";
  text += answer_json;
  text += '}';
  return text;
}

std::string bytes_reply_text(std::string_view ticket, std::size_t length) {
  base::JsonWriter writer;
  writer.begin_object();
  writer.key("bytes");
  writer.begin_object();
  writer.key("ticket");
  writer.string_value(ticket);
  writer.key("length");
  writer.unsigned_value(length);
  writer.end_object();
  writer.end_object();
  return std::move(writer).take();
}

std::string error_reply_text(std::string_view error) {
  base::JsonWriter writer;
  writer.begin_object();
  writer.key("error");
  writer.string_value(error);
  writer.end_object();
  return std::move(writer).take();
}

std::string event_script(std::string_view event, const base::JsonValue& payload) {
  base::JsonWriter name;
  name.string_value(event);
  std::string script = "window.";
  script += kEventHookName;
  // The optional call does nothing while the page has not defined the hook, and the event is then
  // lost. Event "open" with payload {"n":1} gives window.__wendleEvent?.("open",{"n":1});
  script += "?.(";
  script += javascript_safe(std::move(name).take());
  script += ',';
  script += javascript_safe(base::write_json(payload));
  script += ");";
  return script;
}

}  // namespace wendle::ui
