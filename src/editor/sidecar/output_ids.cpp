#include "editor/sidecar/output_ids.hpp"

#include <algorithm>

#include "editor/sidecar/sidecar_errors.hpp"

namespace wendle::editor::sidecar {
namespace {

constexpr std::size_t kOutputIdMaxBytes = 128;

bool is_id_character(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_';
}

}  // namespace

bool is_valid_output_id(std::string_view id) {
  return !id.empty() && id.size() <= kOutputIdMaxBytes && std::ranges::all_of(id, is_id_character);
}

base::Result<> validate_output_ids(std::string_view first, std::string_view second) {
  if (!is_valid_output_id(first) || !is_valid_output_id(second))
    return base::fail(kOutputIdInvalid);
  return {};
}

}  // namespace wendle::editor::sidecar
