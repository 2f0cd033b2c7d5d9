/*
 * Turns the arguments of four conversion routes into ConversionService requests and sends each
 * through run_route_call, whose result is returned unchanged. Status and cancel share one
 * reference built from the snapshot and task id; style import and export record carry an operation
 * context instead, the latter inside its file request. Only the export record reads the JSON body
 * here, and it does so before sending.
 */
#include "editor/router/routes/conversion_operations.hpp"

#include <string>
#include <utility>

#include "editor/router/route_arguments.hpp"
#include "editor/router/route_operation.hpp"
#include "protocol/messages/methods.hpp"

namespace wendle::editor::router {
namespace {

namespace v2 = protocol::v2;
using Conversion = v2::rpc::ConversionService;

// Copies the segment into a string of its own, so the reference does not depend on the path text
// behind the view. The id is not checked here, so an empty or unknown one is sent as it stands.
v2::ConversionReference reference_of(const v2::SnapshotRef& snapshot,
                                     std::string_view task_segment) {
  return v2::ConversionReference{.snapshot = snapshot, .conversion_id = std::string{task_segment}};
}

}  // namespace

base::Result<codec::ReplyText> route_conversion_get(const sidecar::SidecarClient& client,
                                                    const v2::SnapshotRef& snapshot,
                                                    std::string_view task_segment,
                                                    std::chrono::nanoseconds deadline) {
  return run_route_call<Conversion::GetConversion>(client, reference_of(snapshot, task_segment),
                                                   deadline);
}

base::Result<codec::ReplyText> route_conversion_cancel(const sidecar::SidecarClient& client,
                                                       const v2::SnapshotRef& snapshot,
                                                       std::string_view task_segment,
                                                       std::chrono::nanoseconds deadline) {
  return run_route_call<Conversion::CancelConversion>(client, reference_of(snapshot, task_segment),
                                                      deadline);
}

// Takes the bytes by value and moves them into the request, so a caller that moves its buffer in
// avoids copying a large style. Size and encoding are not checked here; the caller must have done
// that.
base::Result<codec::ReplyText> route_conversion_import_style(const sidecar::SidecarClient& client,
                                                             const v2::OperationContext& context,
                                                             std::vector<std::uint8_t> content,
                                                             std::chrono::nanoseconds deadline) {
  const v2::ImportStyleRequest request{.context = context, .content = std::move(content)};
  return run_route_call<Conversion::ImportStyle>(client, request, deadline);
}

// Needs no separate context or snapshot, since `file` already holds both.
base::Result<codec::ReplyText> route_conversion_record_export(const sidecar::SidecarClient& client,
                                                              v2::ConversionFileRequest file,
                                                              const base::JsonValue& body,
                                                              std::chrono::nanoseconds deadline) {
  // Read before `file` is moved from, so a missing or non-string status, such as 5, returns with
  // no request built.
  auto status = required_json_string(body, "status");
  if (!status) return base::fail(std::move(status.error()));
  const v2::ConversionExportRequest request{.file = std::move(file), .status = std::move(*status)};
  return run_route_call<Conversion::RecordExport>(client, request, deadline);
}

}  // namespace wendle::editor::router
