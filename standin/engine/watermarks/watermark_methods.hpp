// The watermark service on its own (WatermarkService), on real documents: an analysis finds the
// watermark marks of the analysed pages (watermark_marks.hpp) as its candidates; seeds are drafted
// and confirmed from candidates; a similarity search finds the analysis's other candidates that
// show the same text (or, for marks without text, are of the same form); keeps protect candidates
// from removal; a confirmed selection names the candidates to remove; a removal preview writes
// the analysed revision without them with libqpdf, as a candidate of the shared store, which a
// commit (with the preview's confirmation token) makes the session's next revision. Remove does
// both at once. The addition dialog's calls answer the pages' sizes and keep the engine's
// watermark templates.
//
// Every method is a changing call (receipts, lost replies and scripted failures as
// changing_method.hpp says). Refusals: NOT_FOUND `editor_resource_not_found` for an id the
// session does not have (field naming the member), FAILED_PRECONDITION `editor_revision_conflict`
// for a stale draft, seed, protection or template revision and for a removal from a revision that
// is no longer current, INVALID_ARGUMENT `editor_request_invalid` for an unusable value (a wrong
// confirmation token, a selection without targets or with kept candidates).
#pragma once

#include <memory>

#include "kelvor/sidecar/v2/watermarks.pb.h"
#include "standin/engine/calls/changing_method.hpp"
#include "standin/engine/script/task_watch_script.hpp"
#include "standin/engine/sessions/candidate_store.hpp"
#include "standin/engine/watermarks/watermark_store.hpp"

namespace wendle::standin {

struct WatermarkStores {
  std::shared_ptr<SessionStore> sessions;
  std::shared_ptr<CandidateStore> candidates;
  std::shared_ptr<WatermarkStore> watermarks;
};

// What an analysis task does when the script gives it nothing else: it analyses the requested
// pages of the context's revision at once, then reports progress, the analysis's first page and
// completion; a revision the session does not keep or a page past the end make it fail.
std::shared_ptr<const TaskScript> watermark_analysis_task(
    const WatermarkStores& stores,
    const kelvor::sidecar::v2::WatermarkStartAnalyzeRequest& request);

// The same for a similarity search from a confirmed seed; an unknown analysis or seed, or a stale
// seed revision, make it fail.
std::shared_ptr<const TaskScript> watermark_similar_task(
    const WatermarkStores& stores,
    const kelvor::sidecar::v2::WatermarkStartFindSimilarRequest& request);

void add_watermark_methods(MethodTable& table, const ChangingStores& changing,
                           const WatermarkStores& stores);

}  // namespace wendle::standin
