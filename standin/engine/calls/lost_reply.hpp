// Losing a reply the way the script asks: the call ends with a bare status code (no message of the
// engine's, no details), as a transport failure would end it, or its connection is cut.
#pragma once

#include <grpcpp/grpcpp.h>

#include <string>

#include "standin/engine/script/engine_script.hpp"

namespace wendle::standin {

// The status to finish the call with; for close_connection the call's connection (found by
// `peer`) is cut first, so that status never reaches the client.
grpc::Status lose_reply(LostReply how, const std::string& peer);

}  // namespace wendle::standin
