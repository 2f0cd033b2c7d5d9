#include "standin/engine/calls/scripted_call.hpp"

#include <memory>
#include <utility>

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

void ScriptedCall::OnCancel() {
  cancelled_.set();
  {
    std::lock_guard lock(timer_mutex_);
    if (timer_) timer_->Cancel();
  }
  end_stall();
}

void ScriptedCall::after_scripted_delay(const CallScript& script, Continuation then) {
  Continuation go_on = [this, &script, then = std::move(then)]() mutable {
    if (script.lose_reply) {
      Finish(lose_reply(*script.lose_reply, peer_));
      return;
    }
    then();
  };
  if (script.delay.count() > 0) return after(script.delay, std::move(go_on));
  if (cancelled_.peek()) {
    Finish(grpc::Status(grpc::StatusCode::CANCELLED, "the call was cancelled"));
    return;
  }
  go_on();
}

void ScriptedCall::after(std::chrono::milliseconds wait, Continuation then) {
  auto shared = std::make_shared<Continuation>(std::move(then));
  std::lock_guard lock(timer_mutex_);
  // The timer of an earlier wait has fired by now; its callback keeps what it needs alive itself.
  timer_.emplace();
  timer_->Set(std::chrono::system_clock::now() + wait,
              [this, shared](bool expired) { on_timer(expired, shared); });
  // A cancel that came before the timer was set found none to end.
  if (cancelled_.peek()) timer_->Cancel();
}

void ScriptedCall::on_timer(bool expired, const std::shared_ptr<Continuation>& then) {
  // Nothing of the call is touched after Finish or after the work is handed to a worker: either
  // may end the call and free it.
  if (!expired || cancelled_.peek()) {
    Finish(grpc::Status(grpc::StatusCode::CANCELLED, "the call was cancelled"));
    return;
  }
  if (!environment_.pool.submit([then] { (*then)(); })) {
    Finish(grpc::Status(grpc::StatusCode::UNAVAILABLE, "the engine has no thread for the call"));
  }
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
