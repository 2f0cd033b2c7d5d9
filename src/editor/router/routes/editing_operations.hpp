// The eleven text-editing operations of a session: each builds one EditingService request from the
// body, sends it and answers the reply as the front end's JSON under the reply's schema type name.
//
// The read-only checks (preflight, source checks, unknown-character inspection) carry only the
// snapshot, so a failed call is answered at once with its error code. The others create a
// candidate or change the document: they carry the whole operation context, and a reply lost on
// the way is looked up, and the same request sent once more, as run_route_call does.
//
// A body converted whole must be accepted by its schema type (no other member, "requestId" and
// "expectedRevision" included, unless the type has it), else "sidecar_protocol_payload_invalid".
// Members read one by one are refused with "sidecar_request_invalid" in the order listed, the
// first refusal ending the operation. Either way nothing is sent then.
//
// Each blocks for its call(s); worker threads only.
#pragma once

#include <chrono>
#include <vector>

#include "base/json_value.hpp"
#include "base/result.hpp"
#include "editor/codec/bridge_json.hpp"
#include "editor/sidecar/sidecar_client.hpp"
#include "protocol/messages/all.hpp"

namespace wendle::editor::router {

// What every editing operation acts on: the client, the request's snapshot, its operation context
// (the request id and a copy of the snapshot) and its deadline.
struct EditingTarget {
  const sidecar::SidecarClient& client;
  const protocol::v2::SnapshotRef& snapshot;
  const protocol::v2::OperationContext& context;
  std::chrono::nanoseconds deadline;
};

// text/preflight: Preflight with the whole body as DtoEditorTextPreflightRequest.
[[nodiscard]] base::Result<codec::ReplyText> route_text_preflight(const EditingTarget& target,
                                                                  const base::JsonValue& body);

// text/preview: Preview with the whole body as DtoEditorTextPreviewRequest.
[[nodiscard]] base::Result<codec::ReplyText> route_text_preview(const EditingTarget& target,
                                                                const base::JsonValue& body);

// text/commit: Commit with the whole body as DtoEditorTextCommitRequest.
[[nodiscard]] base::Result<codec::ReplyText> route_text_commit(const EditingTarget& target,
                                                               const base::JsonValue& body);

// delete/preview: PreviewDelete with the whole body as DtoEditorDeletePreviewRequest.
[[nodiscard]] base::Result<codec::ReplyText> route_delete_preview(const EditingTarget& target,
                                                                  const base::JsonValue& body);

// text/source-check without "operations": CheckSource with the whole body as
// DtoEditorSourceTextCheckRequest.
[[nodiscard]] base::Result<codec::ReplyText> route_text_source_check(const EditingTarget& target,
                                                                     const base::JsonValue& body);

// text/source-check with an "operations" array, already converted item by item: CheckSources
// with those operations in order (none for an empty array).
[[nodiscard]] base::Result<codec::ReplyText> route_text_source_checks(
    const EditingTarget& target,
    std::vector<protocol::v2::DtoEditorTextPreviewRequestOperationsItemChoice> operations);

// sources/delete/prepare: PrepareSourceDelete for "page" (a whole JSON number up to 2^32 - 1),
// "sourceId" and "revision" (the source index's revision; strings, empty ones included).
[[nodiscard]] base::Result<codec::ReplyText> route_source_delete_prepare(
    const EditingTarget& target, const base::JsonValue& body);

// sources/delete/commit: CommitSourceDelete for "confirmationId" (a string) and "confirmed" (a
// JSON boolean, false passed on as it is: the sidecar decides).
[[nodiscard]] base::Result<codec::ReplyText> route_source_delete_commit(
    const EditingTarget& target, const base::JsonValue& body);

// sources/unicode/inspect: InspectUnicode for the members of a delete preparation, read alike.
[[nodiscard]] base::Result<codec::ReplyText> route_unicode_inspect(const EditingTarget& target,
                                                                   const base::JsonValue& body);

// sources/unicode/preview: PreviewUnicode with the whole body as DtoUnknownUnicodePreviewRequest.
[[nodiscard]] base::Result<codec::ReplyText> route_unicode_preview(const EditingTarget& target,
                                                                   const base::JsonValue& body);

// sources/unicode/commit: CommitUnicode for "previewId" (a string) and "acceptWarnings", which is
// true only when it is JSON true and never refused.
[[nodiscard]] base::Result<codec::ReplyText> route_unicode_commit(const EditingTarget& target,
                                                                  const base::JsonValue& body);

}  // namespace wendle::editor::router
