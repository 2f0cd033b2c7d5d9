// A split output staged on the blocking pool: its bytes written beside the name settled for it
// while the calling thread goes on to fetch the next output, so that the transfer never waits for
// the disk. Without a pool (or when the pool takes no job) it is staged at once on the calling
// thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "base/result.hpp"
#include "base/worker_pool.hpp"
#include "editor/sidecar/export_files.hpp"

namespace wendle::editor::sidecar {

class BackgroundStaging {
 public:
  BackgroundStaging(base::WorkerPool* pool, std::filesystem::path target,
                    std::vector<std::uint8_t> bytes);
  // Waits for a staging still under way, so that a call that ends early leaves no file behind
  // it: the staged file goes with the staging.
  ~BackgroundStaging();
  BackgroundStaging(const BackgroundStaging&) = delete;
  BackgroundStaging& operator=(const BackgroundStaging&) = delete;

  // Waits for the staging: what stage_split_output answered. Once.
  [[nodiscard]] base::Result<StagedSplitOutput> finish();

 private:
  struct Slot;
  std::shared_ptr<Slot> slot_;
};

}  // namespace wendle::editor::sidecar
