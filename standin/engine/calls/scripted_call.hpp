// What the engine's answering reactors share: the request is read first, the answer is worked out
// on a pool thread, and the script's delay and lost reply end a call before its reply. A call
// never blocks a gRPC thread, and a call that waits (a scripted delay, a paced piece) holds no
// thread at all meanwhile: a timer wakes it. So any number of delayed or stalled calls leave the
// workers, and with them every other call, alone.
#pragma once

#include <grpcpp/alarm.h>
#include <grpcpp/generic/async_generic_service.h>
#include <grpcpp/support/byte_buffer.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "base/latch.hpp"
#include "standin/engine/calls/call_environment.hpp"

namespace wendle::standin {

class ScriptedCall : public grpc::ServerGenericBidiReactor {
 public:
  void OnReadDone(bool ok) final;
  void OnCancel() final;

 protected:
  using Continuation = std::move_only_function<void()>;

  // The derived reactor starts the read (StartRead(&request_)) once it is fully built.
  ScriptedCall(CallEnvironment environment, std::string peer)
      : environment_(environment), peer_(std::move(peer)) {}

  // Runs on a worker once the request is there; every path ends the call.
  virtual void answer() = 0;

  // Goes on with `then` (on a worker) once the script's delay has passed, or ends the call when it
  // was cancelled meanwhile or when its reply is to be lost. The last thing an answer does.
  void after_scripted_delay(const CallScript& script, Continuation then);

  // Goes on with `then` on a worker after `wait`, holding no thread meanwhile, or ends the call
  // when it is cancelled first. The last thing the caller does.
  void after(std::chrono::milliseconds wait, Continuation then);

  // Sends nothing more: the call ends only when the client cancels it or the engine stops, and
  // holds no thread meanwhile. The last thing an answer does.
  void stall();

  // Waits up to `wait` on a worker; true when the call was cancelled meanwhile (or before).
  [[nodiscard]] bool cancelled_within(std::chrono::milliseconds wait) {
    return cancelled_.wait_for(wait).has_value();
  }

  CallEnvironment environment_;
  grpc::ByteBuffer request_;

 private:
  // Ends a stalled call once, from whichever of the stall and the cancel comes second.
  void end_stall();
  // Where a timer that has fired goes on; `then` is shared because the timer's callback is copied.
  void on_timer(bool expired, const std::shared_ptr<Continuation>& then);

  std::string peer_;
  std::mutex stall_mutex_;
  bool stalled_ = false;
  bool stall_ended_ = false;
  // The timer of the wait under way, a fresh one for each wait. A cancel ends it at once.
  std::mutex timer_mutex_;
  std::optional<grpc::Alarm> timer_;
  // Set by a cancel from the client, its deadline or the server's stop; a scripted delay ends
  // early when it is, so that it never holds a call the server wants to end.
  base::Latch<> cancelled_;
};

}  // namespace wendle::standin
