// Completing sidecar calls: replies only for the current instance, failures as error codes, and
// the recovery of changing calls whose reply was lost on the way.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/result.hpp"
#include "editor/calls/call_runner.hpp"
#include "editor/calls/call_status.hpp"
#include "editor/codec/operation_ref.hpp"
#include "editor/sidecar/prepare_sidecar_call.hpp"
#include "editor/sidecar/sidecar_client.hpp"
#include "protocol/messages/all.hpp"

namespace wendle::editor::sidecar {

using protocol::v2::OperationRef;

// The operation lookup always gets 3 s, whatever the call it recovers had.
inline constexpr std::chrono::seconds kOperationLookupDeadline{3};

// CANCELLED, UNKNOWN, DEADLINE_EXCEEDED, INTERNAL, UNAVAILABLE: the call may or may not have
// changed something.
[[nodiscard]] bool is_recoverable_code(grpc::StatusCode code);

// Whether the operation log may be asked about a failed changing call: its code is one of the
// recoverable five and its status carries no usable detail (a detail is the sidecar's final word).
[[nodiscard]] bool is_recoverable_failure(const calls::CallStatus& status);

// GetOperation for `ref` (a copy of all three fields, 3 s): the receipt, or none when the lookup
// failed; an error when it could not be prepared or the instance changed by the time it ended.
// Blocks for the call.
[[nodiscard]] base::Result<std::optional<protocol::v2::OperationReceipt>> look_up_operation(
    const SidecarClient& client, const OperationRef& ref);

// The reference of a request, for the recovery of a changing call whose reply was lost.
using codec::operation_ref_of;

// The error of a failed call: the call's failure text, or, for a changing call that failed with a
// recoverable code and no usable detail, what the sidecar's operation log says of it (the
// receipt's own error, or "sidecar_operation_response_lost:..."). A call that failed UNAVAILABLE
// first has the client look whether its sidecar is still alive. Blocks for the lookup.
[[nodiscard]] base::Error failed_call_error(const SidecarClient& client,
                                            const calls::CallStatus& status,
                                            const std::optional<OperationRef>& ref);

// Whether a failed changing call is to be sent once more: yes only when the failure is
// recoverable without a usable detail and the receipt says running or completed. A failed
// lookup answers no; errors are the lookup's preparation error and "sidecar_instance_changed".
[[nodiscard]] base::Result<bool> probe_lost_operation(const SidecarClient& client,
                                                      const calls::CallStatus& status,
                                                      const OperationRef& ref);

// The completion of one unary call.
template <class Reply>
[[nodiscard]] base::Result<Reply> finish_call(std::expected<Reply, calls::CallStatus> outcome,
                                              const std::optional<OperationRef>& ref,
                                              const SidecarClient& client) {
  if (!outcome) return base::fail(failed_call_error(client, outcome.error(), ref));
  if (auto current = check_sidecar_instance(client); !current) return base::fail(current.error());
  return std::move(*outcome);
}

// The body of send_unary_call below, compiled once for every method (finish_call.cpp): the
// encoded request goes out on `path` and its reply is decoded into `*reply` with `decode` (see
// calls::ReplyDecoder); `ref` is the request's operation reference, none for a request that
// changes nothing.
[[nodiscard]] base::Result<> send_encoded_unary_call(const SidecarClient& client,
                                                     std::string_view path,
                                                     const grpc::ByteBuffer& request,
                                                     const std::optional<OperationRef>& ref,
                                                     std::chrono::nanoseconds deadline,
                                                     calls::ReplyDecoder decode, void* reply);

// One unary route call from preparation to completion: send, and for a changing request whose
// reply was lost, probe and re-send the identical request once when the receipt allows it.
template <class Method>
[[nodiscard]] base::Result<typename Method::Reply> send_unary_call(
    const SidecarClient& client, const typename Method::Request& request,
    std::chrono::nanoseconds deadline) {
  static_assert(Method::kind == protocol::MethodKind::unary);
  using Reply = typename Method::Reply;
  std::optional<Reply> reply;
  auto sent = send_encoded_unary_call(client, Method::path, calls::encode_message(request),
                                      operation_ref_of(request), deadline,
                                      &calls::decode_reply_into<Reply>, &reply);
  if (!sent) return base::fail(std::move(sent.error()));
  return std::move(*reply);
}

}  // namespace wendle::editor::sidecar
