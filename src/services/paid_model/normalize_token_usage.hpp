// The token counts of one model reply, as the metered call reports them on.
#pragma once

#include "base/json_value.hpp"

namespace wendle::services::paid_model {

// {"completion_tokens", "prompt_tokens", "total_tokens"} of `usage` when each is an unsigned
// integer, the first two at most 100,000,000 and the total their sum; null otherwise (also for a
// usage that is not an object). Other members are dropped.
base::JsonValue normalize_token_usage(const base::JsonValue& usage);

}  // namespace wendle::services::paid_model
