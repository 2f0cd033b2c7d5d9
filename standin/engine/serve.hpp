// The serving mode: secret in, handshake out, gRPC until standard input closes or Shutdown.
#pragma once

#include "standin/engine/command_line.hpp"

namespace wendle::standin {

// Returns the process exit status: 0 after an orderly stop, 2 for bad input (faults, secret),
// 3 when asked to give up before the handshake, 4 when it cannot listen.
int serve(const ServeCommand& command);

}  // namespace wendle::standin
