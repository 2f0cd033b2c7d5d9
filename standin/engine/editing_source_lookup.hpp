// How the editing methods find the one source a request names (page, source id and the revision
// of the page's source index) on the snapshot's revision, refusing as the page methods do.
#pragma once

#include <cstdint>
#include <expected>
#include <string>

#include "standin/engine/detailed_refusal.hpp"
#include "standin/engine/source_model.hpp"

namespace wendle::standin {

struct SourceQuery {
  std::uint32_t page = 0;
  std::string source_id;
  std::string source_revision;
  // The artifact revision the request reads, and so the only source-index revision it may name.
  std::string snapshot_revision;
  std::string request_id;
  // What the refusals name the request's fields by: "" or "command.".
  std::string field_prefix;
};

// Refusals: OUT_OF_RANGE `editor_page_out_of_range` (field "page"), FAILED_PRECONDITION
// `editor_revision_conflict` for a source revision that is not the snapshot's (field
// "source_revision", or "revision" under a command), NOT_FOUND `editor_source_not_found` (field
// "source_id").
std::expected<TextSource, DetailedRefusal> find_requested_source(const KeptRevision& revision,
                                                                 const SourceQuery& query);

// The number of characters of `text`, read as UTF-8.
std::uint32_t character_count(const std::string& text);

// The first `limit` characters of `text`.
std::string leading_characters(const std::string& text, std::uint32_t limit);

// The longest excerpt of a source's text that a reply shows, in characters.
inline constexpr std::uint32_t kExcerptCharacters = 32;

}  // namespace wendle::standin
