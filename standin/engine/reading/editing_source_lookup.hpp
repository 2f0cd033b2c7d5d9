// How the editing methods find the one source a request names (page, source id and the revision
// of the page's source index) on the snapshot's revision, refusing as the page methods do.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "standin/engine/protocol/detailed_refusal.hpp"
#include "standin/engine/reading/source_model.hpp"

namespace wendle::standin {

struct SourceQuery {
  std::uint32_t page = 0;
  std::string source_id;
  std::string source_revision;
  // The snapshot the request reads: the one source index it may name is this revision's.
  std::string session_id;
  std::string artifact_revision_id;
  std::string request_id;
  // What the refusals name the request's fields by: "" or "command.".
  std::string field_prefix;
};

// Refuses, FAILED_PRECONDITION `editor_revision_conflict` on `field`, a source revision that is
// not the revision of page `page`'s source index in the snapshot; none when it is.
std::optional<DetailedRefusal> stale_source_revision(const std::string& session_id,
                                                     const std::string& artifact_revision_id,
                                                     std::uint32_t page,
                                                     const std::string& source_revision,
                                                     std::string request_id, std::string field);

// Refusals: OUT_OF_RANGE `editor_page_out_of_range` (field "page"), the stale source revision
// above (field "source_revision", or "revision" under a command), NOT_FOUND
// `editor_source_not_found` (field "source_id").
std::expected<TextSource, DetailedRefusal> find_requested_source(const KeptRevision& revision,
                                                                 const SourceQuery& query);

// The number of characters of `text`, read as UTF-8.
std::uint32_t character_count(const std::string& text);

// The first `limit` characters of `text`.
std::string leading_characters(const std::string& text, std::uint32_t limit);

// The longest excerpt of a source's text that a reply shows, in characters.
inline constexpr std::uint32_t kExcerptCharacters = 32;

}  // namespace wendle::standin
