// Failed calls as the error code strings that go upward.
#pragma once

#include <optional>
#include <string>

#include "editor/calls/call_status.hpp"
#include "protocol/messages/all.hpp"

namespace wendle::editor::calls {

// The detail as ":"-joined items: the reason code, then its safe facts as key=value items; none
// when the reason code is not 1 to 128 characters of 0-9, "_" and a-z.
[[nodiscard]] std::optional<std::string> format_error_detail(
    const protocol::v2::ErrorDetail& detail);

// The text of the first ErrorDetail in the status details that decodes and formats; none
// otherwise.
[[nodiscard]] std::optional<std::string> status_error_detail_text(const CallStatus& status);

// The detail text when there is one; for a message gRPC refused for its size
// "sidecar_reply_too_large:..." or "sidecar_request_too_large:..." (call_errors.hpp); else the
// code's fixed text: 1
// "sidecar_subscription_cancelled", 2 "sidecar_transport_outcome_unknown", 4
// "sidecar_response_timeout", 8 "sidecar_resource_exhausted", 16 "sidecar_unauthenticated", any
// other "sidecar_transport_outcome_unknown".
[[nodiscard]] std::string status_error_code(const CallStatus& status);

}  // namespace wendle::editor::calls
