/*
 * Reads a page's sources out of its text model and finds one of them by id, while the index
 * revision is hashed from ids and the page number alone, without touching the document.
 */
#include "standin/engine/reading/source_model.hpp"

#include "base/sha256.hpp"
#include "standin/engine/reading/page_text_units.hpp"

namespace wendle::standin {

std::vector<TextSource> page_sources(const KeptRevision& revision, std::uint32_t page) {
  // Pages count from 0, so a page count of 3 admits 0 to 2. The empty list makes find_source
  // answer none as well.
  if (!revision.content || page >= revision.page_count) return {};
  const std::uint32_t pages[] = {page};
  // One page is asked for, so the first model is that page's.
  return page_text_models(revision, pages).front()->sources;
}

std::string source_index_revision(const std::string& session_id,
                                  const std::string& artifact_revision_id, std::uint32_t page) {
  // Session and revision ids never hold a line feed, so the joined text names one index only.
  return base::sha256_hex("source-index\n" + session_id + "\n" + artifact_revision_id + "\n" +
                          std::to_string(page));
}

std::optional<TextSource> find_source(const KeptRevision& revision, std::uint32_t page,
                                      const std::string& source_id) {
  for (auto& source : page_sources(revision, page)) {
    if (source.source_id == source_id) return std::move(source);
  }
  return std::nullopt;
}

}  // namespace wendle::standin
