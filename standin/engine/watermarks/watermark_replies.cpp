#include "standin/engine/watermarks/watermark_replies.hpp"

#include <algorithm>
#include <cmath>

namespace wendle::standin {
namespace {

namespace v2 = kelvor::sidecar::v2;

// The rule that recognised a mark, as its evidence and reason name it.
const char* rule_of(const WatermarkMark& mark) {
  return mark.form == MarkForm::annotation ? "pdf_watermark_annotation" : "pdf_watermark_artifact";
}

const WatermarkCandidate* find_candidate(const WatermarkAnalysisRecord& analysis,
                                         const std::string& id) {
  auto found = std::ranges::find(analysis.candidates, id, &WatermarkCandidate::id);
  return found == analysis.candidates.end() ? nullptr : &*found;
}

void set_next_offset(v2::DtoIconifySearchResultNextOffsetChoice& choice, const ItemPage& page) {
  if (page.next) {
    choice.set_case_2(static_cast<double>(*page.next));
  } else {
    choice.mutable_case_1();
  }
}

void fill_candidate(v2::DtoWatermarkCandidate& item, const WatermarkCandidate& candidate,
                    bool kept) {
  const WatermarkMark& mark = candidate.mark;
  item.set_candidate_id(candidate.id);
  item.set_page_index(mark.page);
  item.set_kind(mark.text.empty() ? "path" : "text");
  item.set_source_count(1);
  item.set_classification("watermark");
  item.set_sample_eligible(true);
  item.mutable_positive_rules()->add_items(rule_of(mark));
  if (kept) {
    item.mutable_protection_hits()->add_items("user_kept");
  } else {
    item.mutable_protection_hits();
  }
  item.mutable_protection_unknowns();
  item.set_removal_blocked(kept);
  item.mutable_reason_codes()->add_items(rule_of(mark));
  auto* evidence = item.mutable_evidence()->add_items();
  evidence->set_rule_id(rule_of(mark));
  evidence->set_result("hit");
  evidence->mutable_measurements();
  evidence->mutable_thresholds();
  evidence->mutable_unknown_reasons();
  evidence->mutable_depends_on();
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
  const double start = offset && std::isfinite(*offset) ? std::max(0.0, std::floor(*offset)) : 0.0;
  ItemPage page;
  page.first = std::min(total, static_cast<std::size_t>(std::min(start, 1e15)));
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
  reply.set_total(analysis.candidates.size());
  auto* items = reply.mutable_items();
  for (std::size_t i = page.first; i < page.end; ++i) {
    const WatermarkCandidate& candidate = analysis.candidates[i];
    fill_candidate(*items->add_items(), candidate, analysis.kept.contains(candidate.id));
  }
  set_next_offset(*reply.mutable_next_offset(), page);
  auto* coverage = reply.mutable_coverage();
  std::set<std::uint32_t> recognized;
  for (const auto& candidate : analysis.candidates) recognized.insert(candidate.mark.page);
  for (std::uint32_t index : recognized) coverage->mutable_recognized_pages()->add_items(index);
  for (std::uint32_t index : analysis.pages) {
    coverage->mutable_declared_pages()->add_items(index);
    coverage->mutable_analyzed_pages()->add_items(index);
  }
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
    if (!candidate) continue;
    auto* item = items->add_items();
    item->set_candidate_id(candidate->id);
    item->set_page_index(candidate->mark.page);
    item->set_classification("similar");
    item->mutable_reason_codes()->add_items(candidate->mark.text.empty() ? "same_form"
                                                                         : "same_text");
    if (analysis.kept.contains(candidate->id)) {
      item->mutable_protection_hits()->add_items("user_kept");
    } else {
      item->mutable_protection_hits();
    }
    item->mutable_text_ranges();
  }
  return reply;
}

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
