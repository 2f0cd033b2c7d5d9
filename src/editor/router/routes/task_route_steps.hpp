// The two flows that the task routes (Word conversion, agent chat and analysis) and their byte
// routes run themselves rather than through a unary route operation: a task started and watched,
// and a server stream of ResourceChunk collected under the byte checks. Both block for their
// calls; worker threads only.
#pragma once

#include <chrono>
#include <utility>

#include "base/json_value.hpp"
#include "base/result.hpp"
#include "editor/calls/call_runner.hpp"
#include "editor/calls/stream_calls.hpp"
#include "editor/router/route_request.hpp"
#include "editor/sidecar/finish_call.hpp"
#include "editor/sidecar/resource_stream.hpp"
#include "editor/sidecar/task_start_call.hpp"
#include "editor/sidecar/task_watch.hpp"
#include "protocol/messages/all.hpp"

namespace wendle::editor::router {

struct WatchedTask {
  // The task as its start call (or, after a lost reply, the sidecar's record) gave it.
  protocol::v2::TaskSnapshot start;
  // The watch's answer: the task's result, or with `return_on_conversion` its conversion record.
  base::JsonValue result;
};

// Starts a task with Method (a task-start call with the request's operation context, `deadline`
// its gRPC timeout), recovers a lost start reply through the operation record (the start is never
// sent twice) and watches the task; the start snapshot and each accepted event go to the client's
// task-event sink. The watch and the lookups run under their own times, so this may last longer
// than `deadline`. Errors: the preparation's, finish_task_start_call's and watch_task_until_done's.
template <class Method>
[[nodiscard]] base::Result<WatchedTask> start_watched_task(const sidecar::SidecarClient& client,
                                                           const typename Method::Request& request,
                                                           std::chrono::nanoseconds deadline,
                                                           bool return_on_conversion) {
  const auto ref = sidecar::operation_ref_of(request);
  auto prepared = sidecar::prepare_sidecar_call(client, request, deadline);
  if (!prepared) return base::fail(std::move(prepared.error()));
  auto start = sidecar::finish_task_start_call(
      client, calls::call_unary<Method>(client.channel, *prepared), ref);
  if (!start) return base::fail(std::move(start.error()));
  auto result = sidecar::watch_task_until_done(client, *start, return_on_conversion);
  if (!result) return base::fail(std::move(result.error()));
  return WatchedTask{std::move(*start), std::move(*result)};
}

// The bytes of the server stream Method for `request`, whose metadata must name `snapshot` at
// offset 0 with no candidate revision and announce the whole object: the preparation's error, a
// failed call's error code (never looked up or sent again), or what the collector makes of the
// stream. `deadline` bounds the whole stream.
template <class Method>
[[nodiscard]] RouteAnswer collect_route_stream(const sidecar::SidecarClient& client,
                                               typename Method::Request request,
                                               const protocol::v2::SnapshotRef& snapshot,
                                               std::chrono::nanoseconds deadline) {
  auto prepared = sidecar::prepare_sidecar_call(client, std::move(request), deadline);
  if (!prepared) return base::fail(std::move(prepared.error()));
  auto stream = calls::call_byte_stream<Method>(client.channel, *prepared);
  if (!stream) return base::fail(sidecar::failed_call_error(client, stream.error(), std::nullopt));
  auto bytes = sidecar::collect_resource_stream(
      std::move(*stream), sidecar::ByteStreamIdentity{.snapshot = snapshot}, client);
  if (!bytes) return base::fail(std::move(bytes.error()));
  return RouteReply{std::move(*bytes)};
}

}  // namespace wendle::editor::router
