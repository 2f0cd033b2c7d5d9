// One share of the struct walks (see sidecar_structs.hpp).
#include "editor/codec/sidecar_struct_shard.hpp"

namespace wendle::editor::codec {

template void add_sidecar_structs<1>(StructTable&);

}  // namespace wendle::editor::codec
