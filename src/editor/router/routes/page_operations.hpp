// The five page route operations outside merging, each one unary PageService call whose reply
// comes back as the front end's JSON text. Preview, commit, output and history change something
// (a candidate, the document, a prepared output): they carry the operation context, so a reply
// lost on the way is looked up and the identical request sent once more when the sidecar's
// receipt allows it. The bookmark summary only reads: it carries the snapshot and no request id,
// so a failed call is its answer.
//
// A body converted whole must be accepted by its schema type: a key the type does not declare
// ("requestId" and "expectedRevision" included), a missing required key or a value outside the
// type's rules is "sidecar_protocol_payload_invalid", and nothing is sent. Page numbers count
// from 1 and pass on as given.
//
// Each blocks for its call(s); worker threads only. Nothing is recorded here: the page router
// records the reply.
#pragma once

#include <chrono>

#include "base/json_value.hpp"
#include "base/result.hpp"
#include "editor/codec/bridge_json.hpp"
#include "editor/sidecar/sidecar_client.hpp"
#include "protocol/messages/all.hpp"

namespace wendle::editor::router {

// POST pages/preview: PageService.Preview with the whole body as an
// EditorPageMutationRequestChoice (delete, reorder, insert_blank, duplicate or rotate).
[[nodiscard]] base::Result<codec::ReplyText> route_pages_preview(
    const sidecar::SidecarClient& client, const protocol::v2::OperationContext& context,
    const base::JsonValue& body, std::chrono::nanoseconds deadline);

// POST pages/commit: PageService.Commit with the whole body as a DtoEditorTextCommitRequest.
[[nodiscard]] base::Result<codec::ReplyText> route_pages_commit(
    const sidecar::SidecarClient& client, const protocol::v2::OperationContext& context,
    const base::JsonValue& body, std::chrono::nanoseconds deadline);

// POST pages/output: PageService.PrepareOutput with the whole body as an
// EditorPageOutputRequestChoice (an extract or one of the five splits).
[[nodiscard]] base::Result<codec::ReplyText> route_pages_output(
    const sidecar::SidecarClient& client, const protocol::v2::OperationContext& context,
    const base::JsonValue& body, std::chrono::nanoseconds deadline);

// POST pages/history: PageService.RestoreHistory with the body's "action" string, unchanged (the
// sidecar decides which actions exist). A body whose "action" is missing or not a string is
// "sidecar_request_invalid", and nothing is sent. A reply naming a restored action outside the
// schema's list is "sidecar_protocol_payload_invalid".
[[nodiscard]] base::Result<codec::ReplyText> route_pages_history(
    const sidecar::SidecarClient& client, const protocol::v2::OperationContext& context,
    const base::JsonValue& body, std::chrono::nanoseconds deadline);

// GET pages/bookmarks: PageService.GetBookmarks for the snapshot, sent once.
[[nodiscard]] base::Result<codec::ReplyText> route_pages_bookmarks(
    const sidecar::SidecarClient& client, const protocol::v2::SnapshotRef& snapshot,
    std::chrono::nanoseconds deadline);

}  // namespace wendle::editor::router
