// The replies of the watermark service that describe what an analysis found: one page of an
// analysis's candidates, one page of a similarity search, and the analysis task's events.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "kelvor/sidecar/v2/models.pb.h"
#include "standin/engine/script/task_watch_script.hpp"
#include "standin/engine/watermarks/watermark_store.hpp"

namespace wendle::standin {

// How many items a page holds when the request names no limit.
inline constexpr std::uint32_t kWatermarkPageItems = 50;

// The items from `offset` (whole items; a fraction is dropped, a negative one is 0) on, at most
// `limit` (kWatermarkPageItems when none), of `total`: [first, end), and the offset of the next
// page while items remain.
struct ItemPage {
  std::size_t first = 0;
  std::size_t end = 0;
  std::optional<std::size_t> next;
};
ItemPage item_page(std::size_t total, std::optional<double> offset,
                   std::optional<std::uint32_t> limit);

kelvor::sidecar::v2::DtoWatermarkAnalysis analysis_page(const std::string& analysis_id,
                                                        const WatermarkAnalysisRecord& analysis,
                                                        const ItemPage& page);

kelvor::sidecar::v2::DtoWatermarkSimilar similar_page(const std::string& search_id,
                                                      const WatermarkSearchRecord& search,
                                                      const WatermarkAnalysisRecord& analysis,
                                                      const ItemPage& page);

// A task that reports its progress, then `result` (an event payload: watermark analysis or
// similar), then completes.
std::shared_ptr<const TaskScript> watermark_result_task(const char* stage,
                                                        kelvor::sidecar::v2::TaskEvent result);

// A task that fails at once with `reason` (e.g. "editor_page_out_of_range").
std::shared_ptr<const TaskScript> failed_watermark_task(const std::string& reason,
                                                        const std::string& request_id);

}  // namespace wendle::standin
