/*
 * Resolves the source a request names in a fixed order: the page number against the revision's
 * page count, then the source index revision, then the source id. The first check that fails
 * decides the refusal, so a stale index is reported before a missing source. The two text helpers
 * find characters by their UTF-8 lead bytes and do not validate the text.
 */
#include "standin/engine/reading/editing_source_lookup.hpp"

namespace wendle::standin {

std::optional<DetailedRefusal> stale_source_revision(const std::string& session_id,
                                                     const std::string& artifact_revision_id,
                                                     std::uint32_t page,
                                                     const std::string& source_revision,
                                                     std::string request_id, std::string field) {
  const std::string current = source_index_revision(session_id, artifact_revision_id, page);
  if (source_revision == current) return std::nullopt;
  auto refused = detailed_refusal(
      grpc::StatusCode::FAILED_PRECONDITION, "the source index has another revision",
      "editor_revision_conflict", std::move(request_id), std::move(field));
  // The revision the request named goes out as expected, the one computed now as actual.
  refused.detail.set_expected_revision(source_revision);
  refused.detail.set_actual_revision(current);
  return refused;
}

std::expected<TextSource, DetailedRefusal> find_requested_source(const KeptRevision& revision,
                                                                 const SourceQuery& query) {
  const std::string& prefix = query.field_prefix;
  if (query.page >= revision.page_count) {
    auto refused = detailed_refusal(grpc::StatusCode::OUT_OF_RANGE, "no such page",
                                    "editor_page_out_of_range", query.request_id, prefix + "page");
    refused.detail.add_affected_page_numbers(query.page);
    return std::unexpected(refused);
  }
  // With the prefix "command." the refused field is "command.revision"; without a prefix it is
  // "source_revision".
  if (auto stale = stale_source_revision(
          query.session_id, query.artifact_revision_id, query.page, query.source_revision,
          query.request_id, prefix.empty() ? "source_revision" : prefix + "revision")) {
    return std::unexpected(*stale);
  }
  auto source = find_source(revision, query.page, query.source_id);
  if (!source) {
    return std::unexpected(
        detailed_refusal(grpc::StatusCode::NOT_FOUND, "the page has no such source",
                         "editor_source_not_found", query.request_id, prefix + "source_id"));
  }
  return *source;
}

std::uint32_t character_count(const std::string& text) {
  std::uint32_t count = 0;
  // Every byte but a continuation byte starts a character.
  for (unsigned char byte : text) count += (byte & 0xC0) != 0x80 ? 1 : 0;
  return count;
}

std::string leading_characters(const std::string& text, std::uint32_t limit) {
  std::uint32_t seen = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const bool starts_character = (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80;
    // Cuts where character number limit + 1 starts, so none is split: "aéb" with limit 2 stops at
    // byte 3 and gives "aé". A text of limit characters or fewer falls through and is returned
    // whole.
    if (starts_character && seen++ == limit) return text.substr(0, at);
  }
  return text;
}

}  // namespace wendle::standin
