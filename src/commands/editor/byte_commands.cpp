#include "commands/editor/byte_commands.hpp"

#include <limits>
#include <utility>

#include "app/sidecar/editor_sidecar_client.hpp"
#include "editor/sidecar/artifact_range_read.hpp"
#include "editor/sidecar/fetch_checked_session.hpp"
#include "editor/sidecar/font_asset_id.hpp"
#include "editor/sidecar/resource_stream.hpp"

namespace wendle::commands {
namespace {

namespace v2 = protocol::v2;

// Ranges are inclusive; one whose length does not fit 64 bits cannot be asked for.
bool is_byte_range(std::uint64_t start, std::uint64_t end) {
  return end >= start && end - start < std::numeric_limits<std::uint64_t>::max();
}

// The engine hands out a document's own font programs under ids of its page model, "font-pdf-"
// and a tail of its own making; the shell passes them on unchanged when they keep to the letters
// the engine's ids use and to a bounded length.
constexpr std::string_view kDocumentFontAssetPrefix = "font-pdf-";
constexpr std::size_t kDocumentFontAssetIdMax = 320;

bool is_document_font_asset_id(std::string_view asset_id) {
  if (!asset_id.starts_with(kDocumentFontAssetPrefix) ||
      asset_id.size() > kDocumentFontAssetIdMax ||
      asset_id.size() == kDocumentFontAssetPrefix.size()) {
    return false;
  }
  for (char c : asset_id) {
    const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                         (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
    if (!allowed) return false;
  }
  return true;
}

base::Result<std::string> font_asset_id_of(std::string_view asset_id) {
  if (asset_id == kBuiltinFontAssetId || is_document_font_asset_id(asset_id))
    return std::string(asset_id);
  return editor::sidecar::normalize_font_asset_id(asset_id);
}

}  // namespace

BytesResult editor_pdf_range(Application& app, EditorSidecarState& state, std::string session_id,
                             std::string artifact_revision_id, std::uint64_t start,
                             std::uint64_t end) {
  if (!check_route_id(session_id, kPdfRangeInvalid) || !is_byte_range(start, end)) {
    return base::fail(kPdfRangeInvalid);
  }
  auto client = sidecar_client(borrow_sidecar(app, state));
  if (!client) return base::fail(std::move(client.error()));
  auto snapshot = editor::sidecar::fetch_checked_session(*client, session_id, artifact_revision_id);
  if (!snapshot) return base::fail(std::move(snapshot.error()));
  v2::ReadArtifactRequest request;
  request.snapshot =
      v2::SnapshotRef{std::move(snapshot->session_id), std::move(snapshot->artifact_revision_id)};
  request.offset = start;
  request.length = end - start + 1;
  return editor::sidecar::read_artifact_for_route(*client, std::move(request), kGetDeadline);
}

BytesResult editor_font_bytes(Application& app, EditorSidecarState& state, std::string asset_id) {
  auto id = font_asset_id_of(asset_id);
  if (!id) return base::fail(std::move(id.error()));
  auto client = sidecar_client(borrow_sidecar(app, state));
  if (!client) return base::fail(std::move(client.error()));
  return editor::sidecar::read_resource_bytes(*client, editor::sidecar::AssetKind::font,
                                              std::move(*id), kGetDeadline);
}

}  // namespace wendle::commands
