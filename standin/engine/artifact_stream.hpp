// ArtifactService.ReadArtifact: one metadata frame naming the snapshot, the range, the whole
// revision's size and SHA-256, then data frames of consecutive pieces of the range, each made as
// it is sent, so a revision of any size streams without being held. The script may bend the
// frames (sizes, offsets, digest, announced length) or stop the stream early.
#pragma once

#include <grpcpp/generic/async_generic_service.h>

#include <memory>
#include <string>

#include "standin/engine/call_environment.hpp"
#include "standin/engine/session_store.hpp"

namespace wendle::standin {

grpc::ServerGenericBidiReactor* new_artifact_stream(CallEnvironment environment,
                                                    std::shared_ptr<const SessionStore> sessions,
                                                    std::string peer);

}  // namespace wendle::standin
