// The error codes the request router answers itself. A byte range the sidecar cannot serve
// ("sidecar_range_invalid") is the call layer's (call_errors.hpp), and the instance and revision
// refusals the sidecar client's (sidecar_errors.hpp).
#pragma once

#include <string_view>

namespace wendle::editor::router {

// No route serves the method and path, or a session path selects no module router.
inline constexpr std::string_view kSidecarRpcNotFound = "sidecar_rpc_not_found";
// A member or the query of a request that the router reads itself does not hold what it must.
inline constexpr std::string_view kSidecarRequestInvalid = "sidecar_request_invalid";
// A reply value could not be written as JSON text.
inline constexpr std::string_view kSidecarResponseInvalid = "sidecar_response_invalid";

}  // namespace wendle::editor::router
