// The definition of add_sidecar_structs, included only by the shard sources, each of which
// instantiates it for its share of the types.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "editor/codec/bridge_json.hpp"
#include "editor/codec/sidecar_structs.hpp"
#include "editor/codec/struct_walk.hpp"
#include "protocol/message_reader.hpp"
#include "protocol/messages/fields.hpp"

namespace wendle::editor::codec {
namespace walk {

// The road of a message that travels under the name of M: its bytes decoded as M, then walked.
template <class M>
bool erased_bytes_to_json(const MessagePlan& plan, std::span<const std::uint8_t> bytes,
                          base::JsonValue& out) {
  protocol::MessageReader reader{bytes};
  auto message = M::decode(reader);
  return message && message_to_json(plan, *message, 0, out);
}

template <class M>
void* create_struct() {
  return new M{};
}

template <class M>
void destroy_struct(void* message) {
  delete static_cast<M*>(message);
}

template <class M>
std::size_t encoded_size_of(const void* message) {
  return static_cast<const M*>(message)->encoded_size();
}

template <class M>
bool erased_json_to_bytes(const MessagePlan& plan, const base::JsonValue& json,
                          std::vector<std::uint8_t>& out) {
  M message{};
  if (!message_from_json(plan, json, 0, message)) return false;
  out = message.encode_to_bytes();
  return true;
}

}  // namespace walk

template <std::size_t Shard>
void add_sidecar_structs(StructTable& table) {
  protocol::for_each_message_type<Shard, kSidecarStructShards>(
      [&]<class M>(std::string_view full_name) {
        StructEntry entry = walk::walk_entry<M>();
        entry.bytes_to_json = &walk::erased_bytes_to_json<M>;
        entry.json_to_bytes = &walk::erased_json_to_bytes<M>;
        entry.create = &walk::create_struct<M>;
        entry.destroy = &walk::destroy_struct<M>;
        entry.encode = &detail::encode_message<M>;
        entry.encoded_size = &walk::encoded_size_of<M>;
        entry.decode = &detail::decode_message<M>;
        table.emplace(full_name, entry);
      });
}

}  // namespace wendle::editor::codec
