#include "editor/codec/sidecar_structs.hpp"

namespace wendle::editor::codec {

const StructTable& sidecar_struct_table() {
  static const StructTable table = [] {
    StructTable all;
    add_sidecar_structs<0>(all);
    add_sidecar_structs<1>(all);
    add_sidecar_structs<2>(all);
    add_sidecar_structs<3>(all);
    return all;
  }();
  return table;
}

}  // namespace wendle::editor::codec
