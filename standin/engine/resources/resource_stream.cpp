/*
 * Answers a resource read in two steps: it finds the whole content that the request's resource
 * case names, then works out which byte range of it to stream. Each content function returns
 * either shared bytes or the status to refuse with, and plan_read passes such a refusal on
 * unchanged. The stores are only read here; views that differ from the stored document are built
 * as new content for the one request. The planner given to the byte stream call parses the raw
 * request and ties these steps together.
 */
#include "standin/engine/resources/resource_stream.hpp"

#include <algorithm>
#include <array>

#include "kelvor/sidecar/v2/resources.pb.h"
#include "standin/engine/annotations/document_annotations.hpp"
#include "standin/engine/assets/resource_assets.hpp"
#include "standin/engine/calls/byte_stream_call.hpp"
#include "standin/engine/fonts/builtin_font.hpp"
#include "standin/engine/fonts/document_font_asset_id.hpp"
#include "standin/engine/layers/document_layers.hpp"
#include "standin/engine/layers/optional_content_state.hpp"
#include "standin/engine/pages/page_thumbnail.hpp"
#include "standin/engine/protocol/error_status.hpp"

namespace wendle::standin {
namespace {

namespace v2 = kelvor::sidecar::v2;
using Content = std::expected<SharedContent, grpc::Status>;

grpc::Status not_found(std::string reason, std::string field) {
  return refusal(grpc::StatusCode::NOT_FOUND, "no such resource", std::move(reason), {},
                 std::move(field));
}

// The snapshot's revision of the session's document, as the reading methods refuse it.
std::expected<KeptRevision, grpc::Status> snapshot_document(const ResourceStores& stores,
                                                            const v2::SnapshotRef& snapshot) {
  // Asked before the revision, so that an unknown session is refused under its own reason and
  // field and not as a missing revision.
  if (!stores.sessions->summary(snapshot.session_id()))
    return std::unexpected(not_found("editor_session_not_found", "snapshot.session_id"));
  auto kept = stores.sessions->kept(snapshot.session_id(), snapshot.artifact_revision_id());
  if (!kept)
    return std::unexpected(not_found("editor_revision_not_found", "snapshot.artifact_revision_id"));
  return *kept;
}

// A font program of a kept revision of a session's document, by the id its page model gave.
Content document_font_content(const ResourceStores& stores, const DocumentFontAsset& asset) {
  // The font's asset id carries its own session and revision, so the request's snapshot is not
  // consulted. Rebuilding a reference from the id puts the lookup through the same checks and
  // refusals as any other snapshot.
  v2::SnapshotRef snapshot;
  snapshot.set_session_id(asset.session_id);
  snapshot.set_artifact_revision_id(asset.revision_id);
  auto document = snapshot_document(stores, snapshot);
  if (!document) return std::unexpected(document.error());
  auto program = web_font_program_bytes(all_bytes(*document->content), asset.program);
  if (!program) return std::unexpected(not_found("editor_asset_not_found", "font.asset_id"));
  return stored_content(std::move(*program));
}

// A preview is read under the revision it was made on and the candidate revision it made.
Content preview_content(const ResourceStores& stores, const v2::ResourceRequest& request) {
  const auto candidate =
      stores.candidates->find(request.snapshot().session_id(), request.preview().preview_id());
  // Knowing the preview id is not enough: a preview made on one revision is not found when the
  // snapshot names another, even though the store holds it. All three mismatches give the same
  // refusal, so the caller cannot tell from it which part differed.
  if (!candidate || candidate->candidate_revision_id != request.preview().candidate_revision() ||
      candidate->base_revision_id != request.snapshot().artifact_revision_id())
    return std::unexpected(not_found("editor_preview_not_found", "preview.preview_id"));
  return candidate->revision.content;
}

Content page_output_content(const ResourceStores& stores, const v2::ResourceRequest& request) {
  // Found by session and output id; the snapshot's revision plays no part in this lookup.
  const auto output =
      stores.outputs->find(request.snapshot().session_id(), request.page_output().output_id());
  if (!output)
    return std::unexpected(not_found("editor_output_not_found", "page_output.output_id"));
  return output->content;
}

// The document (or the preview's candidate) without the review annotations the view hides.
Content annotation_view_content(const ResourceStores& stores, const v2::ResourceRequest& request) {
  const auto& view = request.annotation_view();
  SharedContent shown;
  // With a preview id the candidate's content is the starting point and the snapshot's revision is
  // not looked up; without one, the snapshot must name a kept revision.
  if (view.has_preview_id()) {
    const auto candidate =
        stores.candidates->find(request.snapshot().session_id(), view.preview_id());
    if (!candidate)
      return std::unexpected(not_found("editor_preview_not_found", "annotation_view.preview_id"));
    shown = candidate->revision.content;
  } else {
    auto document = snapshot_document(stores, request.snapshot());
    if (!document) return std::unexpected(document.error());
    shown = document->content;
  }
  const std::vector<std::string> hidden(view.hidden_ids().begin(), view.hidden_ids().end());
  // With nothing to hide, the stored content is shared as it is, without being read out and
  // rewritten. An empty list still goes on when hide_all is set.
  if (!view.hide_all() && hidden.empty()) return shown;
  auto without = annotations_hidden(all_bytes(*shown), view.hide_all(), hidden);
  // No result from the rewriting means the unchanged content is streamed, not a refusal.
  return without ? stored_content(std::move(*without)) : shown;
}

// A view of another view revision would show layers the caller does not see.
Content layer_view_content(const ResourceStores& stores, const v2::ResourceRequest& request) {
  const auto& requested = request.layer_view();
  auto document = snapshot_document(stores, request.snapshot());
  if (!document) return std::unexpected(document.error());
  // Taken once into a local value, so that the revision compared below and the states applied at
  // the end belong to the same view.
  const LayerView view = stores.views->view(request.snapshot().session_id());
  // If the request was made for view revision 3 and the session is at 4, the refusal carries
  // expected 3 and actual 4, which lets the caller see which view it has to catch up with.
  if (requested.view_revision() != view.view_revision) {
    auto detail = error_detail("editor_revision_conflict");
    detail.set_field("layer_view.view_revision");
    detail.set_expected_revision(requested.view_revision());
    detail.set_actual_revision(view.view_revision);
    return std::unexpected(detailed_status(grpc::StatusCode::FAILED_PRECONDITION,
                                           "the view revision is not the current one", detail));
  }
  SharedContent shown = document->content;
  if (requested.has_preview_id()) {
    const auto candidate =
        stores.candidates->find(request.snapshot().session_id(), requested.preview_id());
    // Other kinds of candidate are refused even when the id exists, and a layer candidate must
    // have been made on the very revision the snapshot names.
    if (!candidate || candidate->kind != CandidateKind::layer ||
        candidate->base_revision_id != request.snapshot().artifact_revision_id())
      return std::unexpected(not_found("editor_preview_not_found", "layer_view.preview_id"));
    shown = candidate->revision.content;
  }
  // The view's states become the document's default ones, which every viewer draws.
  const std::string bytes = all_bytes(*shown);
  const auto layers = read_document_layers(bytes, 0);
  // A document whose layers cannot be read, or that has none, gives the view nothing to act on, so
  // its content goes out unchanged.
  if (!layers || layers->layers.empty()) return shown;
  auto viewed = layer_view_document(bytes, shown_states(*layers, view));
  if (!viewed) return shown;
  return stored_content(std::move(*viewed));
}

// "current" is the snapshot's document; any other id a source staged for the session.
Content merge_thumbnail_content(const ResourceStores& stores, const v2::ResourceRequest& request) {
  const auto& thumbnail = request.merge_thumbnail();
  std::uint32_t page_count = 0;
  SharedContent source_content;
  if (thumbnail.source_id() == "current") {
    auto document = snapshot_document(stores, request.snapshot());
    if (!document) return std::unexpected(document.error());
    page_count = document->page_count;
    source_content = document->content;
  } else {
    const auto source =
        stores.merge_sources->find(request.snapshot().session_id(), thumbnail.source_id());
    if (!source) {
      return std::unexpected(
          not_found("editor_merge_source_not_found", "merge_thumbnail.source_id"));
    }
    page_count = source->page_count;
    source_content = source->content;
  }
  // Page numbers count from 1 while the drawing call takes an index from 0: of 5 pages, 1 to 5 are
  // accepted and page 5 is drawn as index 4. The check must stay ahead of the subtraction, since 0
  // has no index.
  if (thumbnail.page_number() < 1 || thumbnail.page_number() > page_count) {
    return std::unexpected(refusal(grpc::StatusCode::OUT_OF_RANGE, "no such page",
                                   "editor_page_out_of_range", {}, "merge_thumbnail.page_number"));
  }
  auto png = page_thumbnail_png(all_bytes(*source_content), thumbnail.page_number() - 1);
  if (!png) {
    return std::unexpected(refusal(grpc::StatusCode::INTERNAL, "the page could not be drawn",
                                   "editor_render_failed", {}, "merge_thumbnail.page_number"));
  }
  return stored_content(std::move(*png));
}

Content content_of(const ResourceStores& stores, const v2::ResourceRequest& request,
                   const CallScript& script) {
  // Scripted bytes win over every resource case, before any lookup, so a request naming an unknown
  // id, or no resource at all, still gets them.
  if (script.resource_bytes) return generated_content(*script.resource_bytes);
  switch (request.resource_case()) {
    case v2::ResourceRequest::kFont:
      // The order matters: the built-in font's id is compared first, then ids that parse as a
      // document font, and whatever is left is looked up in the library folder.
      if (request.font().asset_id() == kBuiltinFontAssetId) return builtin_font_content();
      if (auto asset = parse_document_font_asset_id(request.font().asset_id()))
        return document_font_content(stores, *asset);
      return library_asset(AssetFolder::fonts, request.font().asset_id());
    case v2::ResourceRequest::kImage:
      return library_asset(AssetFolder::images, request.image().asset_id());
    case v2::ResourceRequest::kPreview:
      return preview_content(stores, request);
    case v2::ResourceRequest::kPageOutput:
      return page_output_content(stores, request);
    case v2::ResourceRequest::kAnnotationView:
      return annotation_view_content(stores, request);
    case v2::ResourceRequest::kLayerView:
      return layer_view_content(stores, request);
    case v2::ResourceRequest::kMergeThumbnail:
      return merge_thumbnail_content(stores, request);
    case v2::ResourceRequest::RESOURCE_NOT_SET:
      return std::unexpected(refusal(grpc::StatusCode::INVALID_ARGUMENT, "no resource named",
                                     "editor_request_invalid", {}, "resource"));
    // Reached by a resource case that is set but has no branch above, unlike the unset case, which
    // is an invalid request.
    default:
      return std::unexpected(not_found("editor_resource_not_found", "resource"));
  }
}

// Chosen from the request's case alone, never from the bytes; fonts and images therefore go out as
// a plain octet stream.
std::string mime_type_of(const v2::ResourceRequest& request) {
  switch (request.resource_case()) {
    case v2::ResourceRequest::kPreview:
    case v2::ResourceRequest::kPageOutput:
    case v2::ResourceRequest::kLayerView:
    case v2::ResourceRequest::kAnnotationView:
      return "application/pdf";
    case v2::ResourceRequest::kMergeThumbnail:
      return "image/png";
    default:
      return "application/octet-stream";
  }
}

// The range a request asks for. As for ReadArtifact, a range the script announces an offset for
// is not refused.
std::expected<StreamPlan, grpc::Status> plan_read(const ResourceStores& stores,
                                                  const v2::ResourceRequest& request,
                                                  const CallScript& script) {
  // The content comes before the range checks, so an unknown resource is refused as such even when
  // its range is invalid too.
  auto content = content_of(stores, request, script);
  if (!content) return std::unexpected(content.error());
  // Leaving the length out means "to the end"; an explicit 0 is refused.
  if (request.has_length() && request.length() == 0) {
    return std::unexpected(refusal(grpc::StatusCode::INVALID_ARGUMENT, "the length is 0",
                                   "editor_range_invalid", {}, "length"));
  }
  const std::uint64_t total = (*content)->size();
  const bool range_scripted = script.stream && script.stream->metadata.offset;
  // The offset is tested first so that the unsigned subtraction cannot wrap. With 100 bytes,
  // offset 90 and length 20, 20 exceeds the remaining 10 and the range is past the end. An offset
  // equal to the size counts as past the end, so empty content has no valid offset.
  const bool past_end = request.offset() >= total ||
                        (request.has_length() && request.length() > total - request.offset());
  if (past_end && !range_scripted) {
    return std::unexpected(refusal(grpc::StatusCode::OUT_OF_RANGE, "the range is past the end",
                                   "editor_range_invalid", {}, "offset"));
  }
  StreamPlan plan;
  plan.content = std::move(*content);
  // The clamping matters for scripted ranges, which may get here past the end: offset 120 of 100
  // bytes gives start 100 and end 100, an empty range. Limiting the length to what remains before
  // adding also keeps the sum from overflowing.
  plan.start = std::min(request.offset(), total);
  plan.end =
      request.has_length() ? plan.start + std::min(request.length(), total - plan.start) : total;
  plan.to_the_end = !request.has_length();
  if (request.has_snapshot()) plan.snapshot = request.snapshot();
  plan.mime_type = mime_type_of(request);
  if (request.has_preview()) plan.candidate_revision = request.preview().candidate_revision();
  return plan;
}

}  // namespace

void add_resource_stream(MethodTable& table, ResourceStores stores) {
  auto open = [stores = std::move(stores)](CallEnvironment environment, std::string peer,
                                           RecordCall record) {
    // The planner holds its own copies of the shared pointers, so it does not depend on this
    // lambda staying alive once it has been handed to the call.
    auto planner = [stores](const grpc::ByteBuffer& bytes,
                            const CallScript& script) -> std::expected<StreamPlan, grpc::Status> {
      v2::ResourceRequest request;
      if (!detail::parse_message(bytes, request)) {
        return std::unexpected(
            grpc::Status(grpc::StatusCode::INVALID_ARGUMENT, "the request does not parse"));
      }
      return plan_read(stores, request, script);
    };
    return new_byte_stream_call(environment, kReadResourcePath, ChunkKind::resource,
                                std::move(planner), std::move(peer), std::move(record));
  };
  table.emplace(std::string{kReadResourcePath}, StreamMethod{std::move(open)});
}

}  // namespace wendle::standin
