/*
 * Passes a call whose request has been read to the worker pool, and ends scripted calls that get
 * no ordinary reply.
 */
#include "standin/engine/scripted_call.hpp"

#include "standin/engine/lost_reply.hpp"

namespace wendle::standin {

void ScriptedCall::OnReadDone(bool ok) {
  if (!ok) {
    Finish(grpc::Status(grpc::StatusCode::INVALID_ARGUMENT, "the call carried no request"));
    return;
  }
  if (!environment_.pool.submit([this] { answer(); })) {
    Finish(grpc::Status(grpc::StatusCode::UNAVAILABLE, "the engine has no thread for the call"));
  }
}

// True means Finish has already been called, so the caller must not finish again. Cancellation
// during the delay wins over a scripted lost reply.
bool ScriptedCall::ended_before_reply(const CallScript& script) {
  if (cancelled_.wait_for(script.delay)) {
    Finish(grpc::Status(grpc::StatusCode::CANCELLED, "the call was cancelled"));
    return true;
  }
  if (script.lose_reply) {
    Finish(lose_reply(*script.lose_reply, peer_));
    return true;
  }
  return false;
}

}  // namespace wendle::standin
