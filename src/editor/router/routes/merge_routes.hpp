// The three merge route operations: import PDF files as the session's merge sources, release one
// source, and prepare a merged output from a selection of sources or pages. Each changes something
// at the sidecar, so each carries the operation context: a reply lost on the way is looked up and
// the identical request sent once more when the sidecar's receipt allows it.
//
// Each blocks for its call(s); worker threads only. Nothing is recorded here: the page router
// records the reply.
#pragma once

#include <chrono>

#include "base/json_value.hpp"
#include "base/result.hpp"
#include "editor/codec/bridge_json.hpp"
#include "editor/router/routes/merge_body.hpp"
#include "editor/sidecar/sidecar_client.hpp"
#include "protocol/messages/all.hpp"

namespace wendle::editor::router {

// POST pages/merge/import: PageService.ImportMergeSources with the body's "pdfPaths" and
// "reset" (read_merge_import_paths, read_merge_reset). A refused "pdfPaths" is
// "sidecar_request_invalid", and nothing is sent.
[[nodiscard]] base::Result<codec::ReplyText> route_merge_import(
    const sidecar::SidecarClient& client, const protocol::v2::OperationContext& context,
    const base::JsonValue& body, std::chrono::nanoseconds deadline);

// POST pages/merge/remove: PageService.RemoveMergeSource with the body's "sourceId" string (the
// empty string included). Any other "sourceId" is "sidecar_request_invalid", and nothing is sent.
[[nodiscard]] base::Result<codec::ReplyText> route_merge_remove(
    const sidecar::SidecarClient& client, const protocol::v2::OperationContext& context,
    const base::JsonValue& body, std::chrono::nanoseconds deadline);

// POST pages/merge/output: PageService.PrepareMerge with the selection the router read, in the
// branch of its kind, set even when its list is empty.
[[nodiscard]] base::Result<codec::ReplyText> route_merge_output(
    const sidecar::SidecarClient& client, const protocol::v2::OperationContext& context,
    MergeSelection selection, std::chrono::nanoseconds deadline);

}  // namespace wendle::editor::router
