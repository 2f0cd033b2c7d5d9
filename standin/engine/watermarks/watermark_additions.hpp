// The "add_watermark" operations of a text preview, made for real: a batch whose every operation
// adds a text watermark with a text has that text drawn across each named page as a watermark
// sequence (watermark_marks.hpp) in the font of the engine's new text (new_text_font.hpp), which
// the engine's watermark analysis then finds like any other. Pages are named as the addition
// dialog's capabilities name them, "page-1" for the first.
#pragma once

#include <expected>
#include <optional>
#include <string>

#include "kelvor/sidecar/v2/models.pb.h"
#include "standin/engine/protocol/detailed_refusal.hpp"
#include "standin/engine/sessions/session_store.hpp"

namespace wendle::standin {

// None when the batch is not only such additions (the caller treats it as it treats any other);
// else the base with the watermarks added, or OUT_OF_RANGE `editor_page_out_of_range` (field
// `command.operations`, with the operation's index) for a page id the document does not have, or
// INVALID_ARGUMENT `editor_request_invalid` (the same field and index, domain reason
// "unsupported_text", the character named) for a text with a control character or a character no
// font of the engine has.
std::optional<std::expected<SharedContent, DetailedRefusal>> add_watermark_operations(
    const KeptRevision& base,
    const kelvor::sidecar::v2::DtoEditorTextPreviewRequestOperationsList& operations,
    const std::string& request_id);

}  // namespace wendle::standin
