// What the engine's server-streaming reactors share over ScriptedCall: the call's log line,
// written once (a call that ends before its request was read still gets its line), a stream whose
// client abandoned a write ended as cancelled, and the reactor deleted when the call is done.
#pragma once

#include <google/protobuf/message.h>

#include <cstdint>
#include <optional>
#include <string>

#include "standin/engine/calls/call_environment.hpp"
#include "standin/engine/calls/method_table.hpp"
#include "standin/engine/calls/scripted_call.hpp"

namespace wendle::standin {

class StreamingCall : public ScriptedCall {
 public:
  void OnWriteDone(bool ok) final;
  void OnDone() final;

 protected:
  // As ScriptedCall: the derived reactor starts the read once it is fully built.
  StreamingCall(CallEnvironment environment, std::string peer, RecordCall record)
      : ScriptedCall(environment, std::move(peer)), record_(std::move(record)) {}

  // Sends the stream's next frame or ends the call; called when the last write is done.
  virtual void write_next() = 0;

  // Writes the call's log line with `request` (nullptr for one that does not parse); once, before
  // the call ends.
  void record(const google::protobuf::Message* request,
              std::optional<std::uint64_t> after_sequence = std::nullopt);

  // Reads the request into `request`; one that does not parse is logged without it and ends the
  // call as INVALID_ARGUMENT, and the answer is false.
  [[nodiscard]] bool read_request(google::protobuf::Message& request);

 private:
  RecordCall record_;
  bool recorded_ = false;
};

}  // namespace wendle::standin
