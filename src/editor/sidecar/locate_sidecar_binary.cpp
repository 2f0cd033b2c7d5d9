#include "editor/sidecar/locate_sidecar_binary.hpp"

#include <system_error>

#include "base/utf8.hpp"
#include "platform/environment_variable.hpp"
#include "platform/program_dir.hpp"

namespace wendle::editor::sidecar {
namespace {

bool names_regular_file(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

}  // namespace

std::expected<std::filesystem::path, std::string> locate_sidecar_binary_from(
    const std::optional<std::string>& override_value,
    const std::optional<std::filesystem::path>& program_dir) {
  if (override_value && base::is_valid_utf8(*override_value)) {
    std::filesystem::path candidate(*override_value);
    if (!override_value->empty() && names_regular_file(candidate)) return candidate;
    return std::unexpected(std::string("kelvor_service_binary_missing"));
  }
  if (!program_dir) return std::unexpected(std::string("kelvor_service_onedir_missing"));
  auto candidate = *program_dir / sidecar_binary_name;
  if (names_regular_file(candidate)) return candidate;
  return std::unexpected(std::string("kelvor_service_onedir_missing"));
}

std::expected<std::filesystem::path, std::string> locate_sidecar_binary() {
  auto override_value =
      platform::environment_variable(std::string(sidecar_binary_variable).c_str());
  std::optional<std::filesystem::path> folder;
  if (auto dir = platform::program_dir()) folder = std::move(*dir);
  return locate_sidecar_binary_from(override_value, folder);
}

}  // namespace wendle::editor::sidecar
