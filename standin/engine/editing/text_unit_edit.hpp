// The text edits a preview batch asks of units the engine derived: an "update" operation that
// names a unit (`targetUnitId`, on `page` when given, else on any page) and carries a `text`
// rewrites that unit's strings in the unit's own font: the first string draws the new text in
// the codes of the font's reverse mapping (see `PageFont`), the unit's other strings nothing. A
// space the font does not carry becomes a gap of a third of an em. The rewritten page is read
// again, and an edit whose text does not read back as asked is refused rather than written. The
// other properties an update may carry are not changed by the engine.
//
// Refusals, each naming `command.operations`, the operation's index and the unit:
// NOT_FOUND `editor_source_not_found` for a unit the revision does not have, INVALID_ARGUMENT
// `editor_request_invalid` for text the font cannot show (domain reason "unsupported_text": a
// character it does not carry, which the source check reports as missing) or of more than one
// line, too long to read back where it stands, past the edge of the page, or longer than its room
// on the line (see `line_room.hpp`) (domain reason "text_overflow"), OUT_OF_RANGE
// `editor_page_out_of_range` for a page past the end.
//
// Text longer than its room is never drawn over the text beside it: with `overflow`
// "shrink_to_fit" it is narrowed by horizontal scaling, down to `kNarrowestScale` of its width,
// to end where its room ends; otherwise ("reject", or no `overflow`) and beyond that it is
// refused, its description giving the width it needs and the room it has. The room is measured
// the way the text grows: to the left for text that reads right to left. A text too long for its
// room is refused for its length even where, drawn over the next text, it does not read back.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "kelvor/sidecar/v2/models.pb.h"
#include "standin/engine/protocol/detailed_refusal.hpp"
#include "standin/engine/reading/page_text_units.hpp"
#include "standin/engine/sessions/session_store.hpp"

namespace wendle::standin {

// The narrowest text an edit fitting its line is scaled to: narrower, letters look squeezed.
inline constexpr double kNarrowestScale = 0.8;

// An edit whose text was narrowed to fit its room on the line: the operation's index, the width
// its text would take and the width it takes narrowed to `percent` of it, in points.
struct NarrowedEdit {
  int index = 0;
  double width = 0;
  double narrowed_width = 0;
  double percent = 100;
};

struct TextUnitEdits {
  // The base revision with every unit text update of the batch made (read already for the check
  // that the edits read back, so its pages are ready when it becomes a revision); none when the
  // batch holds none.
  SharedContent content;
  // Whether every operation of the batch was such an update.
  bool all_made = false;
  std::vector<NarrowedEdit> narrowed;
};

std::expected<TextUnitEdits, DetailedRefusal> make_text_unit_edits(
    const KeptRevision& base,
    const kelvor::sidecar::v2::DtoEditorTextPreviewRequestOperationsList& operations,
    const std::string& request_id);

// The unit `unit_id` of page `page` (any page when none) of `revision`, with its page.
std::optional<std::pair<std::uint32_t, TextUnit>> find_text_unit(const KeptRevision& revision,
                                                                 std::optional<std::uint32_t> page,
                                                                 const std::string& unit_id);

// The characters of `text` (UTF-8) that the unit's font does not carry, each once, in order of
// first use. A space is never missing: a gap stands for it.
std::vector<char32_t> missing_characters(const TextUnit& unit, const std::string& text);

}  // namespace wendle::standin
