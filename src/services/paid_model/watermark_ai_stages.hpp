// The sidecar's watermark-AI stages as the metered service sees them: five named routes of an
// editor session that the shell posts a JSON body to, and the one way it posts them. The
// service layer cannot reach the sidecar itself; the commands hand it their poster.
#pragma once

#include <functional>
#include <string_view>

#include "base/json_value.hpp"
#include "base/result.hpp"

namespace wendle::services::paid_model {

inline constexpr std::string_view kAiPrepareStage = "ai-prepare";
inline constexpr std::string_view kAiInspectStage = "ai-inspect";
inline constexpr std::string_view kAiBeginStage = "ai-begin";
inline constexpr std::string_view kAiAcceptStage = "ai-accept";
inline constexpr std::string_view kAiFailStage = "ai-fail";

// Posts `body` to `stage` of the session and waits for the route's reply as a JSON value, or its
// error code. A post once started runs to its end even when its caller goes away.
using PostAiStage = std::function<base::Result<base::JsonValue>(
    std::string_view session_id, std::string_view stage, base::JsonValue body)>;

}  // namespace wendle::services::paid_model
