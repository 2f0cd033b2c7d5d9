// The error codes the request router answers itself. The refusals of a request's own parts
// ("sidecar_request_invalid", "sidecar_range_invalid") are the call layer's (call_errors.hpp), and
// the instance and revision refusals the sidecar client's (sidecar_errors.hpp).
#pragma once

#include <string_view>

namespace wendle::editor::router {

// No route serves the method and path, or a session path selects no module router.
inline constexpr std::string_view kSidecarRpcNotFound = "sidecar_rpc_not_found";
// A reply value could not be written as JSON text.
inline constexpr std::string_view kSidecarResponseInvalid = "sidecar_response_invalid";

}  // namespace wendle::editor::router
