/*
 * Drives one unary call to its end, where success takes both a first message that decodes and a
 * final OK, so the caller must not use a stored reply when this returns an error.
 */
#include "editor/calls/call_runner.hpp"

#include <utility>

namespace wendle::editor::calls {

std::expected<void, CallStatus> run_unary_call(const ChannelHandle& channel, std::string_view path,
                                               const CallMetadata& metadata,
                                               std::chrono::nanoseconds deadline,
                                               std::shared_ptr<InFlightWork> in_flight,
                                               grpc::ByteBuffer request, ReplyDecoder decode,
                                               void* reply) {
  auto raw =
      RawCall::start(channel, path, metadata, deadline, std::move(in_flight), std::move(request));
  if (!raw) return base::fail(std::move(raw.error()));
  auto first = (*raw)->next();
  if (!first) return base::fail(std::move(first.error()));
  // No message on the first read means the call ended with OK but without a reply.
  if (!*first)
    return base::fail(CallStatus{grpc::StatusCode::INTERNAL, "Missing response message.", {}});
  if (auto decoded = decode(**first, reply); !decoded)
    return base::fail(std::move(decoded.error()));
  // Reading on to the end brings in the final status: a good first message followed by a failed
  // status still fails the call.
  for (;;) {
    auto more = (*raw)->next();
    if (!more) return base::fail(std::move(more.error()));
    if (!*more) break;
    if (auto extra = decode(**more, nullptr); !extra) return base::fail(std::move(extra.error()));
  }
  return {};
}

}  // namespace wendle::editor::calls
