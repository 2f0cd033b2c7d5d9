/*
 * Builds the protobuf replies for stored watermark records one page at a time, and wraps a
 * finished event in a scripted task. A caller gets a window from item_page, using the size of the
 * list it is about to page, and hands it to analysis_page or similar_page, which index that list
 * without checking bounds. Both write the next offset through the same helper and read user-kept
 * candidates from the analysis's kept set. The records are only read here and no lock is taken, so
 * they must not change while a reply is being built.
 */
#include "standin/engine/watermarks/watermark_replies.hpp"

#include <algorithm>
#include <cmath>

namespace wendle::standin {
namespace {

namespace v2 = kelvor::sidecar::v2;

// Scans the candidates one by one and gives null for an unknown id. The pointer leads into the
// analysis's own vector, so it is good only while that vector is left unchanged.
const WatermarkCandidate* find_candidate(const WatermarkAnalysisRecord& analysis,
                                         const std::string& id) {
  auto found = std::ranges::find(analysis.candidates, id, &WatermarkCandidate::id);
  return found == analysis.candidates.end() ? nullptr : &*found;
}

// Case 2 carries the offset as a double, the type in which item_page takes an offset. Case 1 means
// there is no further page; the mutable call is made only for its effect of selecting that case.
void set_next_offset(v2::DtoIconifySearchResultNextOffsetChoice& choice, const ItemPage& page) {
  if (page.next) {
    choice.set_case_2(static_cast<double>(*page.next));
  } else {
    choice.mutable_case_1();
  }
}

void fill_values(google::protobuf::Map<std::string, std::string>& into,
                 const MarkEvidence::Values& values) {
  for (const auto& [name, value] : values) into[name] = value;
}

// Copies one mark into its reply item. `kept` comes from the caller because it belongs to the
// analysis, not to the mark; it decides both the protection hit and the removal block, which
// therefore agree.
void fill_candidate(v2::DtoWatermarkCandidate& item, const WatermarkCandidate& candidate,
                    bool kept) {
  const WatermarkMark& mark = candidate.mark;
  item.set_candidate_id(candidate.id);
  item.set_page_index(mark.page);
  item.set_kind(mark.kind);
  item.set_source_count(static_cast<std::uint32_t>(mark.sources));
  // A drawing is taken for a watermark by its signs; the user's judgement has the last word.
  item.set_classification(mark.form == MarkForm::drawn ? "suspected_watermark" : "watermark");
  item.set_sample_eligible(true);
  auto* rules = item.mutable_positive_rules();
  for (const std::string& rule : mark.rules) rules->add_items(rule);
  if (kept) {
    item.mutable_protection_hits()->add_items("user_kept");
  } else {
    // Touching the list without adding to it marks the field as present, so the reply holds an
    // empty list rather than none. The other bare mutable calls do the same.
    item.mutable_protection_hits();
  }
  item.mutable_protection_unknowns();
  item.set_removal_blocked(kept);
  auto* reasons = item.mutable_reason_codes();
  for (const std::string& reason : mark.reasons) reasons->add_items(reason);
  auto* evidence_list = item.mutable_evidence();
  for (const MarkEvidence& weighed : mark.evidence) {
    auto* evidence = evidence_list->add_items();
    evidence->set_rule_id(weighed.rule);
    evidence->set_result(weighed.hit ? "hit" : "miss");
    fill_values(*evidence->mutable_measurements()->mutable_items(), weighed.measurements);
    fill_values(*evidence->mutable_thresholds()->mutable_items(), weighed.thresholds);
    evidence->mutable_unknown_reasons();
    evidence->mutable_depends_on();
  }
  // A mark without a host count leaves pattern_scope unset altogether, unlike the preview below,
  // which selects case 1 when there is no text.
  if (mark.pattern_hosts) {
    auto* scope = item.mutable_pattern_scope()->mutable_case_2();
    scope->mutable_host_count()->set_case_2(*mark.pattern_hosts);
    scope->mutable_visible_cells()->mutable_case_1();
  }
  if (mark.text.empty()) {
    item.mutable_content_preview()->mutable_case_1();
  } else {
    item.mutable_content_preview()->set_case_2(mark.text);
  }
  auto* bbox = item.mutable_bbox()->mutable_case_2();
  bbox->set_item_1(mark.bbox[0]);
  bbox->set_item_2(mark.bbox[1]);
  bbox->set_item_3(mark.bbox[2]);
  bbox->set_item_4(mark.bbox[3]);
}

}  // namespace

ItemPage item_page(std::size_t total, std::optional<double> offset,
                   std::optional<std::uint32_t> limit) {
  // A missing, infinite or NaN offset starts at 0, a negative one is raised to 0, and 7.9 becomes
  // 7.
  const double start = offset && std::isfinite(*offset) ? std::max(0.0, std::floor(*offset)) : 0.0;
  ItemPage page;
  // The cap comes before the cast because converting a double too large for size_t is undefined
  // behaviour. An offset beyond the list ends up at `total`, which gives an empty page with no
  // next offset.
  page.first = std::min(total, static_cast<std::size_t>(std::min(start, 1e15)));
  // With 120 items and no limit, offset 50 gives [50, 100) and next 100; offset 100 gives [100,
  // 120) and no next, since the end has reached the total.
  page.end = std::min(total, page.first + limit.value_or(kWatermarkPageItems));
  if (page.end < total) page.next = page.end;
  return page;
}

v2::DtoWatermarkAnalysis analysis_page(const std::string& analysis_id,
                                       const WatermarkAnalysisRecord& analysis,
                                       const ItemPage& page) {
  v2::DtoWatermarkAnalysis reply;
  reply.set_analysis_id(analysis_id);
  reply.set_artifact_revision_id(analysis.revision_id);
  reply.set_model_revision(analysis.model_revision);
  reply.set_rules_version("standin-1");
  reply.set_ai_state("not_requested");
  reply.set_protection_revision(analysis.protection_revision);
  // Counts the whole list, not the items of this page.
  reply.set_total(analysis.candidates.size());
  auto* items = reply.mutable_items();
  for (std::size_t i = page.first; i < page.end; ++i) {
    const WatermarkCandidate& candidate = analysis.candidates[i];
    fill_candidate(*items->add_items(), candidate, analysis.kept.contains(candidate.id));
  }
  set_next_offset(*reply.mutable_next_offset(), page);
  auto* coverage = reply.mutable_coverage();
  // The set yields each page index once and in ascending order: candidates on pages 4, 1 and 4
  // give 1, 4. It is filled from all candidates, not only those in the window, so the coverage is
  // the same whichever page is asked for.
  std::set<std::uint32_t> recognized;
  for (const auto& candidate : analysis.candidates) recognized.insert(candidate.mark.page);
  for (std::uint32_t index : recognized) coverage->mutable_recognized_pages()->add_items(index);
  for (std::uint32_t index : analysis.pages) {
    coverage->mutable_declared_pages()->add_items(index);
    coverage->mutable_analyzed_pages()->add_items(index);
  }
  // Needed when the analysis lists no pages: the loop above then never touches these two fields,
  // and they would be absent instead of empty.
  coverage->mutable_declared_pages();
  coverage->mutable_analyzed_pages();
  coverage->mutable_failed_pages();
  coverage->mutable_unsupported_pages();
  coverage->set_complete(true);
  return reply;
}

v2::DtoWatermarkSimilar similar_page(const std::string& search_id,
                                     const WatermarkSearchRecord& search,
                                     const WatermarkAnalysisRecord& analysis,
                                     const ItemPage& page) {
  v2::DtoWatermarkSimilar reply;
  reply.set_coverage_complete(true);
  reply.mutable_stop_reason()->mutable_case_1();
  reply.set_search_id(search_id);
  reply.set_artifact_revision_id(analysis.revision_id);
  reply.set_total(search.candidate_ids.size());
  set_next_offset(*reply.mutable_next_offset(), page);
  auto* items = reply.mutable_items();
  for (std::size_t i = page.first; i < page.end; ++i) {
    const WatermarkCandidate* candidate = find_candidate(analysis, search.candidate_ids[i]);
    // An id that the analysis does not hold is passed over, so a page can carry fewer items than
    // its window spans. The total and the next offset still count that id.
    if (!candidate) continue;
    auto* item = items->add_items();
    item->set_candidate_id(candidate->id);
    item->set_page_index(candidate->mark.page);
    item->set_classification("similar");
    const WatermarkMark& mark = candidate->mark;
    // Text takes precedence over form: a drawn mark with text reports same_text, and only a drawn
    // mark without text reports same_drawing.
    item->mutable_reason_codes()->add_items(!mark.text.empty()             ? "same_text"
                                            : mark.form == MarkForm::drawn ? "same_drawing"
                                                                           : "same_form");
    if (analysis.kept.contains(candidate->id)) {
      item->mutable_protection_hits()->add_items("user_kept");
    } else {
      item->mutable_protection_hits();
    }
    item->mutable_text_ranges();
  }
  return reply;
}

// The order of the items is the order of the task's story: progress at a fixed half, the result,
// then the completed status. The result is taken by value and moved in, so the script owns it.
std::shared_ptr<const TaskScript> watermark_result_task(const char* stage, v2::TaskEvent result) {
  auto script = std::make_shared<TaskScript>();
  TaskWatchEvent progress;
  progress.event.mutable_progress()->set_stage(stage);
  progress.event.mutable_progress()->set_fraction(0.5);
  script->items.emplace_back(std::move(progress));
  script->items.emplace_back(TaskWatchEvent{.event = std::move(result)});
  TaskWatchEvent completed;
  completed.event.mutable_status()->set_state(v2::TASK_COMPLETED);
  script->items.emplace_back(std::move(completed));
  return script;
}

// The script is a single failed status, with no progress or result before it; the request id
// travels inside the error beside the reason.
std::shared_ptr<const TaskScript> failed_watermark_task(const std::string& reason,
                                                        const std::string& request_id) {
  auto script = std::make_shared<TaskScript>();
  TaskWatchEvent failed;
  auto* status = failed.event.mutable_status();
  status->set_state(v2::TASK_FAILED);
  status->mutable_error()->set_reason_code(reason);
  status->mutable_error()->set_request_id(request_id);
  script->items.emplace_back(std::move(failed));
  return script;
}

}  // namespace wendle::standin
