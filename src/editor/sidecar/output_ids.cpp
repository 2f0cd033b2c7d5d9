/*
 * Accepts a pair of identifiers when both pass the path-safe test, and does not tell which one
 * failed.
 */
#include "editor/sidecar/output_ids.hpp"

#include "base/path_safe_id.hpp"
#include "editor/sidecar/sidecar_errors.hpp"

namespace wendle::editor::sidecar {

base::Result<> validate_output_ids(std::string_view first, std::string_view second) {
  if (!base::is_path_safe_id(first) || !base::is_path_safe_id(second))
    return base::fail(kOutputIdInvalid);
  return {};
}

}  // namespace wendle::editor::sidecar
