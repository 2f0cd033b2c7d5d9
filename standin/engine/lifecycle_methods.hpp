// LifecycleService: the engine's identity, and an orderly stop on request.
#pragma once

#include <functional>
#include <string>

#include "standin/engine/calls/method_table.hpp"

namespace wendle::standin {

inline constexpr const char* kStandinServiceVersion = "0.1.0-standin";

// Adds GetInfo (protocol "2.0", transport "grpc", package "kelvor.sidecar.v2", this instance id,
// ready) and Shutdown (accepted, then `stop` once the reply has gone out).
void add_lifecycle_methods(MethodTable& table, const std::string& instance_id,
                           std::function<void()> stop);

}  // namespace wendle::standin
