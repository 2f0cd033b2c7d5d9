// ArtifactService.ReadArtifact: the bytes of one revision of a session's document, or of a range
// of it, as a byte stream (byte_stream_call.hpp) whose metadata names the request's snapshot. Any
// earlier revision stays readable.
#pragma once

#include <grpcpp/generic/async_generic_service.h>

#include <memory>
#include <string>

#include "standin/engine/calls/call_environment.hpp"
#include "standin/engine/calls/method_table.hpp"
#include "standin/engine/sessions/session_store.hpp"

namespace wendle::standin {

grpc::ServerGenericBidiReactor* new_artifact_stream(CallEnvironment environment,
                                                    std::shared_ptr<const SessionStore> sessions,
                                                    std::string peer, RecordCall record);

}  // namespace wendle::standin
