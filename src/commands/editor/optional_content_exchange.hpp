// The layer panel's exchanges with the sidecar: the layer state of a page ("list", a GET) and the
// two changes that carry a request ("view" and "preview", POSTs of the request's JSON text).
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

#include "base/json_value.hpp"
#include "base/result.hpp"
#include "commands/command_frame.hpp"

namespace wendle::types {
struct OptionalContentRequest;  // types/optional_content_request.hpp
}  // namespace wendle::types

namespace wendle::commands {

inline constexpr std::string_view kOptionalContentRequestInvalid =
    "optional_content_request_invalid";
inline constexpr std::string_view kOptionalContentResponseInvalid =
    "optional_content_response_invalid";
inline constexpr std::chrono::seconds kOptionalContentDeadline{120};

// The exchange of `action` for the session's page. The session id must be 1 to 128 ASCII letters,
// digits, "-" and "_", else "optional_content_request_invalid" before anything else; an action
// other than the three is the same code once the client is there, before anything is sent. The
// answer as a JSON value; an answer that is not one JSON value is
// "optional_content_response_invalid". Blocks; worker threads only.
[[nodiscard]] base::Result<base::JsonValue> optional_content_request(
    const SidecarAccess& sidecar, std::string_view session_id, std::string_view action,
    std::uint64_t page, const std::optional<types::OptionalContentRequest>& request);

}  // namespace wendle::commands
