/*
 * Bridges stored contents and the PDF functions: it copies contents into strings, has the picks
 * applied, and wraps the result as a KeptRevision or a refusal.
 */
#include "standin/engine/pages/page_documents.hpp"

#include <optional>
#include <vector>

namespace wendle::standin {
std::string document_bytes(const ArtifactContent& content) {
  std::string bytes(content.size(), '\0');
  content.read(0, bytes);
  return bytes;
}

namespace {

std::expected<KeptRevision, DetailedRefusal> kept_revision(std::optional<std::string> made,
                                                           std::size_t page_count,
                                                           const std::string& request_id) {
  if (!made) {
    return std::unexpected(detailed_refusal(grpc::StatusCode::FAILED_PRECONDITION,
                                            "the document cannot be read as a PDF",
                                            "editor_document_unreadable", request_id));
  }
  // The count comes from the picks, not from the finished file: three picks are recorded as three
  // pages.
  return KeptRevision{stored_content(std::move(*made)), static_cast<std::uint32_t>(page_count)};
}

}  // namespace

std::expected<KeptRevision, DetailedRefusal> assemble_document(
    std::span<const SharedContent> documents, std::span<const PagePick> picks,
    const std::string& request_id) {
  std::vector<std::string> bytes;
  // All strings are in place before the views are made. A later push_back could move them and
  // leave the views dangling.
  for (const SharedContent& document : documents) bytes.push_back(document_bytes(*document));
  std::vector<std::string_view> views(bytes.begin(), bytes.end());
  return kept_revision(assemble_pdf(views, picks), picks.size(), request_id);
}

std::expected<KeptRevision, DetailedRefusal> edit_document(const SharedContent& document,
                                                           std::span<const PagePick> picks,
                                                           const std::string& request_id) {
  // The temporary string lives until the whole expression ends, so it outlasts the call to
  // edited_pdf.
  return kept_revision(edited_pdf(document_bytes(*document), picks), picks.size(), request_id);
}

}  // namespace wendle::standin
