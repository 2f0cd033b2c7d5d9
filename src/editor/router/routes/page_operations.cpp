/*
 * Runs the page operations by wrapping a command in a request struct and passing it to
 * run_route_call with the caller's deadline. Preview, commit and output convert the whole body to
 * a schema type, history takes a single string from it, and bookmarks has no body at all. Where a
 * body is read, base::and_then makes the call only after a successful read and otherwise returns
 * the read's error. The functions share no state, so they can be called in any order.
 */
#include "editor/router/routes/page_operations.hpp"

#include <string>
#include <utility>

#include "editor/codec/bridge_json.hpp"
#include "editor/router/route_arguments.hpp"
#include "editor/router/route_operation.hpp"
#include "protocol/messages/methods.hpp"

namespace wendle::editor::router {
namespace {

namespace v2 = protocol::v2;
using Pages = v2::rpc::PageService;

}  // namespace

base::Result<codec::ReplyText> route_pages_preview(const sidecar::SidecarClient& client,
                                                   const v2::OperationContext& context,
                                                   const base::JsonValue& body,
                                                   std::chrono::nanoseconds deadline) {
  // The type given to bridge_from_json decides which bodies are accepted, so it must be the type
  // of the request's command field. A conversion error skips the lambda and becomes the route's
  // result.
  return base::and_then(codec::bridge_from_json<v2::EditorPageMutationRequestChoice>(body),
                        [&](v2::EditorPageMutationRequestChoice command) {
                          // The context comes from the caller and the command from the body. They
                          // are separate fields, so nothing in the body can replace the context.
                          const v2::PagePreviewRequest request{.context = context,
                                                               .command = std::move(command)};
                          return run_route_call<Pages::Preview>(client, request, deadline);
                        });
}

base::Result<codec::ReplyText> route_pages_commit(const sidecar::SidecarClient& client,
                                                  const v2::OperationContext& context,
                                                  const base::JsonValue& body,
                                                  std::chrono::nanoseconds deadline) {
  // Commit has one body shape rather than a choice between several, so it converts straight to a
  // plain request type.
  return base::and_then(codec::bridge_from_json<v2::DtoEditorTextCommitRequest>(body),
                        [&](v2::DtoEditorTextCommitRequest command) {
                          const v2::TextCommitRequest request{.context = context,
                                                              .command = std::move(command)};
                          return run_route_call<Pages::Commit>(client, request, deadline);
                        });
}

base::Result<codec::ReplyText> route_pages_output(const sidecar::SidecarClient& client,
                                                  const v2::OperationContext& context,
                                                  const base::JsonValue& body,
                                                  std::chrono::nanoseconds deadline) {
  // The choice type covers every kind of output, so one call serves them all and this function
  // does not branch on the kind.
  return base::and_then(codec::bridge_from_json<v2::EditorPageOutputRequestChoice>(body),
                        [&](v2::EditorPageOutputRequestChoice command) {
                          const v2::PageOutputRequest request{.context = context,
                                                              .command = std::move(command)};
                          return run_route_call<Pages::PrepareOutput>(client, request, deadline);
                        });
}

base::Result<codec::ReplyText> route_pages_history(const sidecar::SidecarClient& client,
                                                   const v2::OperationContext& context,
                                                   const base::JsonValue& body,
                                                   std::chrono::nanoseconds deadline) {
  // Only this one member is read, and the body is not held to a schema type as in the three
  // operations above. An unknown action string is therefore still sent.
  return base::and_then(router::required_json_string(body, "action"), [&](std::string action) {
    const v2::PageHistoryRequest request{.context = context, .action = std::move(action)};
    return run_route_call<Pages::RestoreHistory>(client, request, deadline);
  });
}

base::Result<codec::ReplyText> route_pages_bookmarks(const sidecar::SidecarClient& client,
                                                     const v2::SnapshotRef& snapshot,
                                                     std::chrono::nanoseconds deadline) {
  // With no body to read and no context to carry, there is nothing to refuse before the call. The
  // snapshot alone says which document state the bookmarks come from.
  const v2::BookmarksRequest request{.snapshot = snapshot};
  return run_route_call<Pages::GetBookmarks>(client, request, deadline);
}

}  // namespace wendle::editor::router
