#include "standin/engine/calls/scripted_call.hpp"

#include "standin/engine/calls/lost_reply.hpp"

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

void ScriptedCall::stall() {
  {
    std::lock_guard lock(stall_mutex_);
    stalled_ = true;
  }
  // A cancel that came first found no stall to end.
  if (cancelled_.peek()) end_stall();
}

void ScriptedCall::end_stall() {
  {
    std::lock_guard lock(stall_mutex_);
    if (!stalled_ || stall_ended_) return;
    stall_ended_ = true;
  }
  Finish(grpc::Status(grpc::StatusCode::CANCELLED, "the call was cancelled"));
}

}  // namespace wendle::standin
