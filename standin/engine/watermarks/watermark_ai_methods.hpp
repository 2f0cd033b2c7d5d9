// The AI help for watermark removal on its own (WatermarkAiService), over the engine's analyses:
//   Prepare  (changing) freezes a review plan of an analysis: its material is a JSON text naming
//            the analysis's candidates (id, page, text, box) with the plan's goal, wishes and
//            model settings; the manifest carries the material's SHA-256 ("plan-N").
//   Inspect  (read, on the snapshot alone) the plan, its configuration and its state: "prepared",
//            or "advised" once advice was accepted; the snapshot must name the plan's revision.
//   Begin    (server stream) records the model call, then sends the held advice as one cached
//            message, or the header and the material in pieces of kMaterialPieceBytes. The
//            script's `frames` replace what it sends (every fault of the stream).
//   Accept   (changing) checks the model's answer for a call Begin handed out: known candidates,
//            the three judgments, known images and boxes within the image; the advice never
//            authorises a removal.
//   Fail     (changing) records a call that failed or whose outcome is unknown: Begin refuses it
//            from then on, so it is never billed twice.
// Refusals: NOT_FOUND `editor_resource_not_found` (an unknown analysis or plan),
// FAILED_PRECONDITION `watermark_ai_account_changed` (another account than the plan's),
// `editor_revision_conflict`, INVALID_ARGUMENT `editor_request_invalid` (a mode, call or answer
// that does not fit).
#pragma once

#include <cstddef>

#include "standin/engine/calls/changing_method.hpp"
#include "standin/engine/watermarks/watermark_methods.hpp"

namespace wendle::standin {

// The body travels in pieces of this size (the client takes up to 262,144 bytes a piece), so the
// material of a plan of a few candidates already takes more than one.
inline constexpr std::size_t kMaterialPieceBytes = 4096;

void add_watermark_ai_methods(MethodTable& table, const ChangingStores& changing,
                              const WatermarkStores& stores);

}  // namespace wendle::standin
