#include "editor/sidecar/background_staging.hpp"

#include <optional>
#include <utility>

#include "base/latch.hpp"

namespace wendle::editor::sidecar {

// Shared with the job, which is the only one using the rest until `done` is set.
struct BackgroundStaging::Slot {
  std::filesystem::path target;
  std::vector<std::uint8_t> bytes;
  std::optional<base::Result<StagedSplitOutput>> result;
  base::Latch<> done;
};

BackgroundStaging::BackgroundStaging(base::WorkerPool* pool, std::filesystem::path target,
                                     std::vector<std::uint8_t> bytes)
    : slot_(std::make_shared<Slot>()) {
  slot_->target = std::move(target);
  slot_->bytes = std::move(bytes);
  auto job = [slot = slot_] {
    slot->result.emplace(stage_split_output(slot->target, slot->bytes));
    slot->bytes = {};  // written: not held while the next output arrives
    slot->done.set();
  };
  if (pool == nullptr || !pool->submit(job)) job();
}

BackgroundStaging::~BackgroundStaging() {
  if (!slot_) return;
  (void)slot_->done.wait();
  slot_->result.reset();  // here rather than whenever the job lets go of the slot
}

base::Result<StagedSplitOutput> BackgroundStaging::finish() {
  (void)slot_->done.wait();
  auto result = std::move(*slot_->result);
  slot_.reset();
  return result;
}

}  // namespace wendle::editor::sidecar
