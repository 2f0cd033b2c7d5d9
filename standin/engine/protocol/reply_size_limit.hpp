// The largest reply message a client of the protocol accepts: 4 MiB as encoded. A longer one
// would be refused by the client's channel without a word of why, so the engine answers a named
// refusal in its place.
#pragma once

#include <google/protobuf/message.h>
#include <grpcpp/grpcpp.h>

#include <cstdint>

namespace wendle::standin {

inline constexpr std::uint64_t kReplySizeLimit = 4 * 1024 * 1024;

// OK while `reply` stays within the limit; else RESOURCE_EXHAUSTED "editor_reply_too_large" with
// the diagnostics `reply_bytes` and `limit_bytes`.
grpc::Status check_reply_size(const google::protobuf::Message& reply);

}  // namespace wendle::standin
