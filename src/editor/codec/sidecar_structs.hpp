// The generated structs of the carried schema as the codec walks them: one StructEntry per message
// type, by full name. The walks are compiled in a few shards (sidecar_struct_shard.hpp), so that
// no source of the program compiles more than a share of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "editor/codec/bridge_plan.hpp"

namespace wendle::editor::codec {

inline constexpr std::size_t kSidecarStructShards = 4;

// Adds the entries of one shard's types.
template <std::size_t Shard>
void add_sidecar_structs(StructTable& table);

extern template void add_sidecar_structs<0>(StructTable&);
extern template void add_sidecar_structs<1>(StructTable&);
extern template void add_sidecar_structs<2>(StructTable&);
extern template void add_sidecar_structs<3>(StructTable&);

namespace walk {

// The road of a message that travels under another type's name, the same for every type: its
// bytes decoded as the plan's type and walked; JSON read as the plan's type and encoded. Both go
// through the plan's entry's message operations.
bool bytes_to_json_by_entry(const MessagePlan& plan, std::span<const std::uint8_t> bytes,
                            base::JsonValue& out);
bool json_to_bytes_by_entry(const MessagePlan& plan, const base::JsonValue& json,
                            std::vector<std::uint8_t>& out);

}  // namespace walk

// Every type's entry; built on first use, immutable afterwards.
const StructTable& sidecar_struct_table();

}  // namespace wendle::editor::codec
