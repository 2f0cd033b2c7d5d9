// The check of the identifiers that name exported outputs (agent extracts, conversions): they end
// up in request paths and file names, so only a safe alphabet passes.
#pragma once

#include <string_view>

#include "base/result.hpp"

namespace wendle::editor::sidecar {

// Both identifiers, the first checked first (base::is_path_safe_id); "agent_extract_id_invalid"
// for either, whoever calls.
[[nodiscard]] base::Result<> validate_output_ids(std::string_view first, std::string_view second);

}  // namespace wendle::editor::sidecar
