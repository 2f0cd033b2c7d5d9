// The ids of the metered service that enter a request path or a sidecar stage: fee budgets and
// plans.
#pragma once

#include <algorithm>
#include <string_view>

#include "base/path_safe_id.hpp"

namespace wendle::services::paid_model {

inline constexpr std::size_t kMaxPaidModelIdBytes = 64;

// 1 to 64 characters, each an ASCII letter, digit, "-" or "_": a budget id or a plan id.
constexpr bool is_paid_model_id(std::string_view id) {
  return !id.empty() && id.size() <= kMaxPaidModelIdBytes &&
         std::ranges::all_of(id, base::is_path_safe_id_char);
}

}  // namespace wendle::services::paid_model
