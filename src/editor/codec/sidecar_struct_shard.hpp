// The definition of add_sidecar_structs, included only by the shard sources, each of which
// instantiates it for its share of the types.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "editor/codec/bridge_json.hpp"
#include "editor/codec/sidecar_structs.hpp"
#include "editor/codec/struct_walk.hpp"
#include "protocol/messages/fields.hpp"

namespace wendle::editor::codec {
namespace walk {

// The caller owns the result and must free it through destroy_struct of the same M, since the void
// pointer no longer carries the type.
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

}  // namespace walk

// Starts each entry from the walk functions of M and then adds the message operations, so that the
// entry is complete before it is copied into the table.
template <std::size_t Shard>
void add_sidecar_structs(StructTable& table) {
  protocol::for_each_message_type<Shard, kSidecarStructShards>(
      [&]<class M>(std::string_view full_name) {
        StructEntry entry = walk::walk_entry<M>();
        // These two are the same for every type: they find M again through the plan's entry, using
        // the operations set below.
        entry.bytes_to_json = &walk::bytes_to_json_by_entry;
        entry.json_to_bytes = &walk::json_to_bytes_by_entry;
        entry.create = &walk::create_struct<M>;
        entry.destroy = &walk::destroy_struct<M>;
        entry.encode = &detail::encode_message<M>;
        entry.encoded_size = &walk::encoded_size_of<M>;
        entry.decode = &detail::decode_message<M>;
        // The table keeps only a view of the name, and a name already present keeps its first
        // entry.
        table.emplace(full_name, entry);
      });
}

}  // namespace wendle::editor::codec
