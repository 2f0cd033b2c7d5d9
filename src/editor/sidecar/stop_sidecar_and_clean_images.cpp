#include "editor/sidecar/stop_sidecar_and_clean_images.hpp"

#include <system_error>

namespace wendle::editor::sidecar {

void stop_sidecar_and_clean_images(std::optional<SidecarProcess> process,
                                   std::optional<std::filesystem::path> image_dir) {
  process.reset();  // stops the child before the folder it works in goes away
  if (image_dir) {
    std::error_code ignored;
    std::filesystem::remove_all(*image_dir, ignored);
  }
}

}  // namespace wendle::editor::sidecar
