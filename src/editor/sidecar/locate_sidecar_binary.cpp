#include "editor/sidecar/locate_sidecar_binary.hpp"

#include <system_error>

#include "base/utf8.hpp"
#include "editor/sidecar/sidecar_errors.hpp"
#include "platform/environment_variable.hpp"
#include "platform/program_dir.hpp"

namespace wendle::editor::sidecar {
namespace {

// The absolute form of a regular file's path (links followed for the test, not resolved in the
// result); none when the path names no regular file or cannot be made absolute.
std::optional<std::filesystem::path> regular_file(const std::filesystem::path& path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
  auto absolute = std::filesystem::absolute(path, error);
  if (error) return std::nullopt;
  return absolute;
}

}  // namespace

[[nodiscard]] base::Result<std::filesystem::path> locate_sidecar_binary_from(
    const std::optional<std::string>& override_value,
    const std::optional<std::filesystem::path>& program_dir) {
  if (override_value && base::is_valid_utf8(*override_value)) {
    if (override_value->empty()) return base::fail(kBinaryMissing);
    if (auto found = regular_file(*override_value)) return std::move(*found);
    return base::fail(kBinaryMissing);
  }
  if (!program_dir) return base::fail(kOnedirMissing);
  if (auto found = regular_file(*program_dir / kSidecarBinaryName)) return std::move(*found);
  return base::fail(kOnedirMissing);
}

[[nodiscard]] base::Result<std::filesystem::path> locate_sidecar_binary() {
  auto override_value = platform::environment_variable(std::string(kSidecarBinaryVariable).c_str());
  std::optional<std::filesystem::path> folder;
  if (auto dir = platform::program_dir()) folder = std::move(*dir);
  return locate_sidecar_binary_from(override_value, folder);
}

}  // namespace wendle::editor::sidecar
