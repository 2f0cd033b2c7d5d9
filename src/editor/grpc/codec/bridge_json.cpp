/*
 * Converts between JSON and a caller's struct under the plan found by name: directly when the
 * plan's entry is for the caller's type, otherwise through encoded bytes, with every failure
 * reported as kPayloadInvalid.
 */
#include "editor/grpc/codec/bridge_json.hpp"

#include "editor/grpc/codec/codec_errors.hpp"
#include "editor/grpc/codec/sidecar_plans.hpp"

namespace wendle::editor::codec::detail {

base::Result<base::JsonValue> reply_to_json(std::string_view name, const std::type_info& type,
                                            const void* reply, EncodeFn encode) {
  const MessagePlan* plan = find_sidecar_plan(name);
  if (plan == nullptr || plan->entry == nullptr) return base::fail(kPayloadInvalid);
  const StructEntry& entry = *plan->entry;
  base::JsonValue json;
  // The types are compared first because to_json gets an untyped pointer; encode runs only on a
  // mismatch. Depth 0 is the outermost message.
  const bool converted = *entry.type == type ? entry.to_json(*plan, reply, 0, json)
                                             : entry.bytes_to_json(*plan, encode(reply), json);
  if (!converted) return base::fail(kPayloadInvalid);
  return json;
}

base::Result<> request_from_json(std::string_view name, const base::JsonValue& json,
                                 const std::type_info& type, void* request, DecodeFn decode) {
  const MessagePlan* plan = find_sidecar_plan(name);
  if (plan == nullptr || plan->entry == nullptr) return base::fail(kPayloadInvalid);
  const StructEntry& entry = *plan->entry;
  if (*entry.type == type) {
    if (!entry.from_json(*plan, json, 0, request)) return base::fail(kPayloadInvalid);
    return {};
  }
  std::vector<std::uint8_t> bytes;
  // Decoding is skipped when no bytes could be produced from the JSON.
  if (!entry.json_to_bytes(*plan, json, bytes) || !decode(bytes, request))
    return base::fail(kPayloadInvalid);
  return {};
}

}  // namespace wendle::editor::codec::detail
