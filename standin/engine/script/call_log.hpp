// The record of what each call arrived with, so that a test can check exactly which metadata and
// request the client sends. With `KELVOR_STANDIN_CALL_LOG` naming a file, the engine appends one
// JSON line per call: a refused call as it arrives, an authorized call once its request has been
// read (see below):
//
//   {"method":"/kelvor.sidecar.v2.SessionService/GetSession",
//    "metadata":[["authorization","Bearer [secret]"],["user-agent","grpc-c++/..."],
//                ["x-sidecar-instance","..."]],
//    "deadlineMs":14998,"request":{"sessionId":"session-1"}}
//
// `metadata` holds every entry the gRPC server hands over, sorted by key (the server does not keep
// the order in which they arrived); gRPC's own headers such as "grpc-timeout" are consumed by the
// server and show only as `deadlineMs`, the time left when the line is written (left out for a call
// without a deadline). The secret never reaches the file: an "authorization" value that is exactly
// "Bearer " and the secret is written "Bearer [secret]", any other one "[not the secret]". Values
// of "-bin" keys are written in Base64. Without the variable nothing is recorded.
//
// A call that passed the authorization, unary or streaming (WatchTask, ReadArtifact,
// ReadResource), is recorded once its request has been read, with the request as protobuf JSON
// (libprotobuf's field names) under "request" (left out for a request that does not parse or never
// came). Every string field whose name holds "token", "secret", "password", "authorization",
// "credential" or "nonce", at any depth, is written "[redacted]". Such lines may thus follow the
// lines of calls that arrived just after them.
//
// A WatchTask line also holds the sequence it resumes after as the number "afterSequence" (left
// out with its request): protobuf JSON writes the request's 64-bit field as a text and leaves it
// out when it is 0, so tests compare this one.
#pragma once

#include <google/protobuf/message.h>
#include <grpcpp/generic/async_generic_service.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "base/result.hpp"
#include "platform/unique_fd.hpp"

namespace wendle::standin {

inline constexpr const char* kCallLogVariable = "KELVOR_STANDIN_CALL_LOG";

class CallLog {
 public:
  // Opens (creating or appending to) the file the variable names; a log that records nothing
  // without it.
  [[nodiscard]] static base::Result<std::unique_ptr<CallLog>> from_environment(std::string secret);

  // Appends the call's line, with the decoded request when there is one; failures to write are
  // ignored (the log serves tests only).
  void record(const grpc::GenericCallbackServerContext& context,
              std::optional<std::uint64_t> after_sequence = std::nullopt,
              const google::protobuf::Message* request = nullptr);

 private:
  CallLog(platform::UniqueFd file, std::string secret)
      : file_(std::move(file)), secret_(std::move(secret)) {}

  platform::UniqueFd file_;
  std::string secret_;
  std::mutex mutex_;
};

}  // namespace wendle::standin
