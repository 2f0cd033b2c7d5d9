// Finding the sidecar executable.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace wendle::editor::sidecar {

inline constexpr std::string_view kSidecarBinaryVariable = "KELVOR_SERVICE_BINARY";
inline constexpr std::string_view kSidecarBinaryName = "kelvor_service";

// `KELVOR_SERVICE_BINARY` when it is set and valid UTF-8: that path if it names a regular file
// (links followed), else "kelvor_service_binary_missing", and nothing else is tried. Otherwise
// `kelvor_service` in the program's folder, or "kelvor_service_onedir_missing". The path found is
// absolute: a relative override is taken from the current folder, here, because the start runs
// the executable from its own folder.
[[nodiscard]] base::Result<std::filesystem::path> locate_sidecar_binary();

// The same rules over given inputs: the variable's value (none = unset) and the program's folder
// (none = it could not be determined).
[[nodiscard]] base::Result<std::filesystem::path> locate_sidecar_binary_from(
    const std::optional<std::string>& override_value,
    const std::optional<std::filesystem::path>& program_dir);

}  // namespace wendle::editor::sidecar
