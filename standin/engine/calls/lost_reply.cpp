/*
 * Maps the scripted way of losing a reply to a status with an empty message, and cuts the
 * connection first where the script asks for that.
 */
#include "standin/engine/calls/lost_reply.hpp"

#include "standin/engine/calls/connection_breaker.hpp"

namespace wendle::standin {

grpc::Status lose_reply(LostReply how, const std::string& peer) {
  switch (how) {
    case LostReply::cancelled:
      return grpc::Status(grpc::StatusCode::CANCELLED, "");
    case LostReply::unknown:
      return grpc::Status(grpc::StatusCode::UNKNOWN, "");
    case LostReply::deadline_exceeded:
      return grpc::Status(grpc::StatusCode::DEADLINE_EXCEEDED, "");
    case LostReply::internal:
      return grpc::Status(grpc::StatusCode::INTERNAL, "");
    case LostReply::unavailable:
      return grpc::Status(grpc::StatusCode::UNAVAILABLE, "");
    case LostReply::close_connection:
      // The result is ignored: the call ends with UNAVAILABLE even if no socket matched.
      break_connection(peer);
      return grpc::Status(grpc::StatusCode::UNAVAILABLE, "");
  }
  // Reached only by a value that no case names, since each case returns.
  return grpc::Status(grpc::StatusCode::UNKNOWN, "");
}

}  // namespace wendle::standin
