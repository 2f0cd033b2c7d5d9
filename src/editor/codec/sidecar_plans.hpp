// The plans of the carried schema: built once, on first use, from the shared sidecar pool and the
// program's generated structs; immutable and shared by all threads afterwards.
#pragma once

#include <string_view>

#include "editor/codec/bridge_plan.hpp"

namespace wendle::editor::codec {

const BridgePlans& sidecar_plans();

// The plan of the message "kelvor.sidecar.v2.<name>"; none for any other name (an enum, a
// service, a name that already carries the package, the empty name).
const MessagePlan* find_sidecar_plan(std::string_view name);

}  // namespace wendle::editor::codec
