// The page model the engine derives from a page: the page's size and rotation, its text sources
// and its editable text units.
//
// The content is walked with libqpdf for its structure and geometry: every text object (BT ... ET)
// that draws a string is a source, and each run of its strings drawn on one line in one font the
// engine places (see `PageFont`) is a unit, whose glyphs get their boxes from the text state and
// the font's widths. What the glyphs say comes from poppler's decoding of the page (see
// `DecodedDocument`): each decoded character goes to the glyph whose box holds it, and a space
// goes where the layout separates two words (or, where it keeps no word apart, where a glyph
// starts more than 0.15 em past the previous one's end). A run with no decoded character gives
// no unit. The unit of a text object that is one run has its source's id, so units, sources and
// text edits name the same text alike; the runs of an object of several have ids derived from it
// and their place. The ids of one revision are stable.
//
// Geometry follows the page model's conventions (see `PageBox`).
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "standin/engine/reading/page_text_model.hpp"
#include "standin/engine/reading/pdf_refusal.hpp"
#include "standin/engine/sessions/session_store.hpp"

namespace wendle::standin {

// Whether a request for one page not read yet also has the pages after it read, in the
// background, for a reader paging through the document.
enum class ReadAhead { no, yes };

// The models of pages `pages` (0-based, each within the revision) in that order, kept with the
// revision's bytes for the pages used last (a page read longer ago is read again). A document that
// cannot be read gets A4 pages without units or sources. The answer waits only for the pages asked
// for.
std::vector<std::shared_ptr<const PageTextModel>> page_text_models(
    const KeptRevision& revision, std::span<const std::uint32_t> pages,
    ReadAhead ahead = ReadAhead::no);

// Calls `visit` with each page of `pages` and its model, in order, until it answers false; the
// models are read a few pages at a time, so that a walk over every page of a long document holds
// only those few at once.
void visit_page_text_models(const KeptRevision& revision, std::span<const std::uint32_t> pages,
                            const std::function<bool(std::uint32_t, const PageTextModel&)>& visit);

// Opens the reading of `content` at once: as much of its structure is read now as tells whether
// the bytes are a document the engine opens, and its page count (its cross-reference table and the
// path to its first page, or its whole page tree where that is the only way to tell); its text
// decoding, the model of its first page and then the rest of its page tree are read in the
// background, so that the first page asked for finds its model read or a reader ready, and waits
// for nothing of the rest of the document.
std::expected<std::uint32_t, PdfRefusal> open_revision_reading(const ArtifactContent& content);

// Whether the catalog of the document of `content` names optional content (/OCProperties), as its
// reading found when open_revision_reading opened it; none when it was not opened so (a revision
// an edit made).
std::optional<bool> names_optional_content(const ArtifactContent& content);

}  // namespace wendle::standin
