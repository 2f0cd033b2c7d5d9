// The clean-up at the end of the program: stop the sidecar, then remove this run's image folder.
#pragma once

#include <filesystem>
#include <optional>

#include "editor/sidecar/sidecar_process.hpp"

namespace wendle::editor::sidecar {

// Blocking (up to about 1.5 s for a sidecar that does not listen); runs as a job of the blocking
// pool. The process, when given, is ended (stop_sidecar_child); the folder, when given, is removed
// with everything in it, and a failure to remove it is ignored.
void stop_sidecar_and_clean_images(std::optional<SidecarProcess> process,
                                   std::optional<std::filesystem::path> image_dir);

}  // namespace wendle::editor::sidecar
