/*
 * Turns the three merge requests into PageService calls: each function puts the operation context
 * and what was taken from the body into one request struct and hands it to run_route_call with the
 * caller's deadline. Import and remove read the body themselves and chain the call with
 * base::and_then, so it is made only when the read succeeded, and a refusal comes back in place of
 * a reply. Output receives a selection that has already been read.
 */
#include "editor/router/routes/merge_routes.hpp"

#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "editor/router/route_arguments.hpp"
#include "editor/router/route_operation.hpp"
#include "protocol/messages/methods.hpp"

namespace wendle::editor::router {
namespace {

namespace v2 = protocol::v2;
using Pages = v2::rpc::PageService;

}  // namespace

base::Result<codec::ReplyText> route_merge_import(const sidecar::SidecarClient& client,
                                                  const v2::OperationContext& context,
                                                  const base::JsonValue& body,
                                                  std::chrono::nanoseconds deadline) {
  return base::and_then(read_merge_import_paths(body), [&](std::vector<std::string> paths) {
    // Only the paths can refuse an import. A body of {"pdfPaths": ["a.pdf"], "reset": 1} is still
    // sent, with reset false.
    const v2::MergeImportRequest request{.context = context,
                                         .authorized_pdf_paths = std::move(paths),
                                         .reset = read_merge_reset(body)};
    return run_route_call<Pages::ImportMergeSources>(client, request, deadline);
  });
}

base::Result<codec::ReplyText> route_merge_remove(const sidecar::SidecarClient& client,
                                                  const v2::OperationContext& context,
                                                  const base::JsonValue& body,
                                                  std::chrono::nanoseconds deadline) {
  return base::and_then(router::required_json_string(body, "sourceId"), [&](std::string source_id) {
    const v2::MergeRemoveRequest request{.context = context, .source_id = std::move(source_id)};
    return run_route_call<Pages::RemoveMergeSource>(client, request, deadline);
  });
}

base::Result<codec::ReplyText> route_merge_output(const sidecar::SidecarClient& client,
                                                  const v2::OperationContext& context,
                                                  MergeSelection selection,
                                                  std::chrono::nanoseconds deadline) {
  v2::MergeOutputRequest request{.context = context};
  // Assigning the held kind itself, not just its list, sets the request's branch even for an empty
  // list. The selection is this function's own parameter and is not read again, so its list can be
  // moved out.
  std::visit([&](auto& kind) { request.selection = std::move(kind); }, selection);
  return run_route_call<Pages::PrepareMerge>(client, request, deadline);
}

}  // namespace wendle::editor::router
