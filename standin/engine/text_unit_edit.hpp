// The text edits a preview batch asks of units the engine derived: an "update" operation that
// names a unit (`targetUnitId`, on `page` when given, else on any page) and carries a `text`
// rewrites that unit's strings in the unit's own font and encoding: the first string draws the
// new text, the unit's other strings nothing. The other properties an update may carry are not
// changed by the engine.
//
// Refusals, each naming `command.operations`, the operation's index and the unit:
// NOT_FOUND `editor_source_not_found` for a unit the revision does not have, INVALID_ARGUMENT
// `editor_request_invalid` for text the font cannot show (domain reason "unsupported_text") or
// of more than one line (domain reason "text_overflow"), OUT_OF_RANGE
// `editor_page_out_of_range` for a page past the end.
#pragma once

#include <expected>
#include <optional>
#include <string>

#include "kelvor/sidecar/v2/models.pb.h"
#include "standin/engine/detailed_refusal.hpp"
#include "standin/engine/session_store.hpp"

namespace wendle::standin {

struct TextUnitEdits {
  // The base revision's bytes with every unit text update of the batch made; none when the batch
  // holds none.
  std::optional<std::string> bytes;
  // Whether every operation of the batch was such an update.
  bool all_made = false;
};

std::expected<TextUnitEdits, DetailedRefusal> make_text_unit_edits(
    const KeptRevision& base,
    const kelvor::sidecar::v2::DtoEditorTextPreviewRequestOperationsList& operations,
    const std::string& request_id);

}  // namespace wendle::standin
