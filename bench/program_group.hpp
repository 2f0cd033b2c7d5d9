// A program the opening benchmark starts and measures: run as the leader of a process group of its
// own, so that everything it starts (a web process, an engine, a viewer's helpers) is found by the
// group and ended with it.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/result.hpp"
#include "platform/spawn_process.hpp"

namespace wendle::bench {

class ProgramGroup {
 public:
  using Environment = std::vector<std::pair<std::string, std::string>>;

  // Starts `program` with `arguments`, `environment` added to this process's; its output goes to
  // `output` (created or emptied).
  [[nodiscard]] static base::Result<ProgramGroup> start(const std::filesystem::path& program,
                                                        std::vector<std::string> arguments,
                                                        const Environment& environment,
                                                        const std::filesystem::path& output);

  // Ends the whole group: asked to end, then killed after a short grace.
  ~ProgramGroup();
  ProgramGroup(ProgramGroup&&) noexcept = default;
  ProgramGroup& operator=(ProgramGroup&&) noexcept = default;

  pid_t group() const { return leader_->pid(); }
  // Whether the leader is still running.
  bool running();

 private:
  explicit ProgramGroup(platform::ChildProcess leader)
      : leader_(std::make_unique<platform::ChildProcess>(std::move(leader))) {}

  std::unique_ptr<platform::ChildProcess> leader_;
};

}  // namespace wendle::bench
