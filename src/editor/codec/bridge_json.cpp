/*
 * Moves replies and requests between message structs and JSON by the plan found under a schema
 * name. The message arrives as an untyped pointer, so its type_info is compared with that of the
 * plan's entry before the pointer is used: on a match the entry's functions work on the struct
 * itself, otherwise the message crosses as bytes through the encode or decode function. A name
 * without a plan or an entry fails before the message is touched.
 */
#include "editor/codec/bridge_json.hpp"

#include <utility>

#include "base/json_writer.hpp"
#include "editor/codec/codec_errors.hpp"
#include "editor/codec/sidecar_plans.hpp"
#include "editor/codec/struct_to_json.hpp"

namespace wendle::editor::codec {

ReplyText reply_text_of_tree(const base::JsonValue& reply) {
  base::JsonValue recorded = base::JsonValue::object();
  if (reply.is_object()) {
    // A member the reply lacks is left out, not recorded as null: {"previewId":"p1","x":2} records
    // {"previewId":"p1"}, while the text keeps both.
    for (const std::string_view name : kRecordedReplyMembers) {
      if (const auto it = reply.find(name); it != reply.end()) recorded[std::string{name}] = *it;
    }
  }
  return ReplyText{base::write_json(reply), std::move(recorded)};
}

}  // namespace wendle::editor::codec

namespace wendle::editor::codec::detail {

base::Result<base::JsonValue> reply_to_json(std::string_view name, const std::type_info& type,
                                            const void* reply, EncodeFn encode) {
  const MessagePlan* plan = find_sidecar_plan(name);
  if (plan == nullptr || plan->entry == nullptr) return base::fail(kPayloadInvalid);
  const StructEntry& entry = *plan->entry;
  base::JsonValue json;
  const bool converted = *entry.type == type ? entry.to_json(*plan, reply, 0, json)
                                             : entry.bytes_to_json(*plan, encode(reply), json);
  if (!converted) return base::fail(kPayloadInvalid);
  return json;
}

base::Result<ReplyText> reply_to_text(std::string_view name, const std::type_info& type,
                                      const void* reply, EncodeFn encode) {
  const MessagePlan* plan = find_sidecar_plan(name);
  if (plan == nullptr || plan->entry == nullptr) return base::fail(kPayloadInvalid);
  const StructEntry& entry = *plan->entry;
  if (*entry.type != type) {
    // Another type's bytes under this name: rare and small, so through the tree.
    base::JsonValue json;
    if (!entry.bytes_to_json(*plan, encode(reply), json)) return base::fail(kPayloadInvalid);
    return reply_text_of_tree(json);
  }
  base::JsonWriter writer;
  base::JsonValue recorded = base::JsonValue::object();
  // The walk fills the writer and the recorded members together, so a failure midway drops both
  // with this frame.
  if (!struct_to_text(*plan, reply, kRecordedReplyMembers, writer, recorded))
    return base::fail(kPayloadInvalid);
  return ReplyText{std::move(writer).take(), std::move(recorded)};
}

base::Result<> request_from_json(std::string_view name, const base::JsonValue& json,
                                 const std::type_info& type, void* request, DecodeFn decode) {
  const MessagePlan* plan = find_sidecar_plan(name);
  if (plan == nullptr || plan->entry == nullptr) return base::fail(kPayloadInvalid);
  const StructEntry& entry = *plan->entry;
  if (*entry.type == type) {
    // Fills the caller's struct in place, so after a failure it may be half written;
    // bridge_from_json then returns only the error.
    if (!entry.from_json(*plan, json, 0, request)) return base::fail(kPayloadInvalid);
    return {};
  }
  std::vector<std::uint8_t> bytes;
  // The order matters: decode sees the bytes only after the whole JSON has converted.
  if (!entry.json_to_bytes(*plan, json, bytes) || !decode(bytes, request))
    return base::fail(kPayloadInvalid);
  return {};
}

}  // namespace wendle::editor::codec::detail
