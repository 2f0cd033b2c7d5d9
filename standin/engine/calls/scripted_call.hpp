// What the engine's answering reactors share: the request is read first, the answer is worked out
// on a pool thread (a call never blocks a gRPC thread, so scripted delays and slow operations
// leave the others alone), and the script's delay and lost reply end a call before its reply.
#pragma once

#include <grpcpp/generic/async_generic_service.h>
#include <grpcpp/support/byte_buffer.h>

#include <chrono>
#include <mutex>
#include <string>

#include "base/latch.hpp"
#include "standin/engine/calls/call_environment.hpp"

namespace wendle::standin {

class ScriptedCall : public grpc::ServerGenericBidiReactor {
 public:
  void OnReadDone(bool ok) final;
  void OnCancel() final {
    cancelled_.set();
    end_stall();
  }

 protected:
  // The derived reactor starts the read (StartRead(&request_)) once it is fully built.
  ScriptedCall(CallEnvironment environment, std::string peer)
      : environment_(environment), peer_(std::move(peer)) {}

  // Runs on a worker once the request is there; every path ends the call.
  virtual void answer() = 0;

  // Waits out the script's delay, then ends the call when it was cancelled meanwhile or when its
  // reply is to be lost; true when the call was ended here.
  [[nodiscard]] bool ended_before_reply(const CallScript& script);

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

  std::string peer_;
  std::mutex stall_mutex_;
  bool stalled_ = false;
  bool stall_ended_ = false;
  // Set by a cancel from the client, its deadline or the server's stop; a scripted delay ends
  // early when it is, so that it never holds a call the server wants to end.
  base::Latch<> cancelled_;
};

}  // namespace wendle::standin
