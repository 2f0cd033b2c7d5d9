// The text sources the engine finds on a page of a kept revision: every text object (BT ... ET)
// of the page's content streams that draws a string is one source (see `page_text_units.hpp`).
// Its operands are the bytes of the strings its show operators (Tj, TJ, ', ") draw, each string
// one operand; its text is what they read as, decoded as the page's units are; its origin the
// last position a Td, TD or Tm inside it set. The reading, checking, deleting and
// character-mapping methods all use this one model, so the ids they answer agree.
//
// A source id is the SHA-256 (64 lower-case hex digits) of "<document digest>:<page>:<index>":
// the same revision gives the same ids every time, and another revision's bytes give others. The
// revision of a page's source index is a digest of its own (see `source_index_revision`), never
// the artifact revision it was read from. Documents that cannot be read as a PDF, and pages
// without text objects, have no sources.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "standin/engine/reading/page_text_model.hpp"
#include "standin/engine/sessions/session_store.hpp"

namespace wendle::standin {

// The sources of page `page` (0-based) of `revision`, in content-stream order.
std::vector<TextSource> page_sources(const KeptRevision& revision, std::uint32_t page);

// The revision of the source index of page `page` of the session's artifact revision
// `artifact_revision_id`: the SHA-256 (64 lower-case hex digits) of the three, so that an index
// read from any other revision, page or session has another one.
std::string source_index_revision(const std::string& session_id,
                                  const std::string& artifact_revision_id, std::uint32_t page);

// The source `source_id` of that page; none when the page has no such source.
std::optional<TextSource> find_source(const KeptRevision& revision, std::uint32_t page,
                                      const std::string& source_id);

}  // namespace wendle::standin
