// The generated structs of the carried schema as the codec walks them: one StructEntry per message
// type, by full name. The walks are compiled in a few shards (sidecar_struct_shard.hpp), so that
// no source of the program compiles more than a share of them.
#pragma once

#include <cstddef>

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

// Every type's entry; built on first use, immutable afterwards.
const StructTable& sidecar_struct_table();

}  // namespace wendle::editor::codec
