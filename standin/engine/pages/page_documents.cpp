#include "standin/engine/pages/page_documents.hpp"

#include <vector>

namespace wendle::standin {
std::string document_bytes(const ArtifactContent& content) {
  std::string bytes(content.size(), '\0');
  content.read(0, bytes);
  return bytes;
}

std::expected<KeptRevision, DetailedRefusal> assemble_document(
    std::span<const SharedContent> documents, std::span<const PagePick> picks,
    const std::string& request_id) {
  std::vector<std::string> bytes;
  for (const SharedContent& document : documents) bytes.push_back(document_bytes(*document));
  std::vector<std::string_view> views(bytes.begin(), bytes.end());
  auto made = assemble_pdf(views, picks);
  if (!made) {
    return std::unexpected(detailed_refusal(grpc::StatusCode::FAILED_PRECONDITION,
                                            "the document cannot be read as a PDF",
                                            "editor_document_unreadable", request_id));
  }
  return KeptRevision{stored_content(std::move(*made)), static_cast<std::uint32_t>(picks.size())};
}

}  // namespace wendle::standin
