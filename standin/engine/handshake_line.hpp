// The line the engine prints on standard output once it serves: who it is and where it listens.
#pragma once

#include <cstdint>
#include <string>

#include "standin/engine/script/startup_faults.hpp"

namespace wendle::standin {

// The JSON line with its line feed, bent as the faults ask.
std::string handshake_line(const std::string& instance_id, std::uint16_t port,
                           const StartupFaults& faults);

}  // namespace wendle::standin
