// The text operations: preflight, preview, commit, delete preview and the two source checks.
#include <utility>

#include "editor/codec/bridge_json.hpp"
#include "editor/router/route_operation.hpp"
#include "editor/router/routes/editing_operations.hpp"
#include "protocol/messages/methods.hpp"

namespace wendle::editor::router {
namespace {

namespace v2 = protocol::v2;
using Editing = v2::rpc::EditingService;

}  // namespace

// Follows the pattern of the body-taking operations here: convert the whole body into a typed
// command, return the codec's error if that fails, otherwise send one request under the target's
// deadline. It carries the snapshot, not the operation context, as do the two source checks.
base::Result<codec::ReplyText> route_text_preflight(const EditingTarget& target,
                                                    const base::JsonValue& body) {
  auto command = codec::bridge_from_json<v2::DtoEditorTextPreflightRequest>(body);
  if (!command) return base::fail(std::move(command.error()));
  const v2::TextPreflightRequest request{.snapshot = target.snapshot,
                                         .command = std::move(*command)};
  return run_route_call<Editing::Preflight>(target.client, request, target.deadline);
}

// Carries the operation context where the preflight carries the snapshot. The request type fixes
// which of the two is needed, so a new operation has to choose by its message and not by copying a
// neighbour.
base::Result<codec::ReplyText> route_text_preview(const EditingTarget& target,
                                                  const base::JsonValue& body) {
  auto command = codec::bridge_from_json<v2::DtoEditorTextPreviewRequest>(body);
  if (!command) return base::fail(std::move(command.error()));
  // The command is moved into the request, so the converted result must not be used afterwards.
  const v2::TextPreviewRequest request{.context = target.context, .command = std::move(*command)};
  return run_route_call<Editing::Preview>(target.client, request, target.deadline);
}

// Same path as the preview, with the commit's own schema, so a body made for the preview is not
// assumed to fit here.
base::Result<codec::ReplyText> route_text_commit(const EditingTarget& target,
                                                 const base::JsonValue& body) {
  auto command = codec::bridge_from_json<v2::DtoEditorTextCommitRequest>(body);
  if (!command) return base::fail(std::move(command.error()));
  const v2::TextCommitRequest request{.context = target.context, .command = std::move(*command)};
  return run_route_call<Editing::Commit>(target.client, request, target.deadline);
}

// Served under "delete/preview". It converts a body of its own type and calls PreviewDelete,
// separate from the two-step source deletion, which works with a confirmation id.
base::Result<codec::ReplyText> route_delete_preview(const EditingTarget& target,
                                                    const base::JsonValue& body) {
  auto command = codec::bridge_from_json<v2::DtoEditorDeletePreviewRequest>(body);
  if (!command) return base::fail(std::move(command.error()));
  const v2::DeletePreviewRequest request{.context = target.context, .command = std::move(*command)};
  return run_route_call<Editing::PreviewDelete>(target.client, request, target.deadline);
}

// The single check, reached when the body has no "operations" member. The body is then converted
// as a whole, so it is the codec that refuses a body that is no object.
base::Result<codec::ReplyText> route_text_source_check(const EditingTarget& target,
                                                       const base::JsonValue& body) {
  auto command = codec::bridge_from_json<v2::DtoEditorSourceTextCheckRequest>(body);
  if (!command) return base::fail(std::move(command.error()));
  const v2::SourceCheckRequest request{.snapshot = target.snapshot, .command = std::move(*command)};
  return run_route_call<Editing::CheckSource>(target.client, request, target.deadline);
}

// The batch check takes operations that are already converted, so it has no body error of its own.
// Its signature differs from the other operations, which is why the route table reaches it through
// an adapter. The list is sent in the order given, and its length is not checked here.
base::Result<codec::ReplyText> route_text_source_checks(
    const EditingTarget& target,
    std::vector<v2::DtoEditorTextPreviewRequestOperationsItemChoice> operations) {
  const v2::SourceChecksRequest request{.snapshot = target.snapshot,
                                        .operations = std::move(operations)};
  return run_route_call<Editing::CheckSources>(target.client, request, target.deadline);
}

}  // namespace wendle::editor::router
