// The error codes the call layer answers: a failed sidecar call that carries no usable detail of
// its own, and a byte range outside what a call can serve.
#pragma once

#include <string_view>

namespace wendle::editor::calls {

inline constexpr std::string_view kSidecarSubscriptionCancelled = "sidecar_subscription_cancelled";
inline constexpr std::string_view kSidecarResponseTimeout = "sidecar_response_timeout";
inline constexpr std::string_view kSidecarResourceExhausted = "sidecar_resource_exhausted";
inline constexpr std::string_view kSidecarUnauthenticated = "sidecar_unauthenticated";
inline constexpr std::string_view kSidecarTransportOutcomeUnknown =
    "sidecar_transport_outcome_unknown";

// A byte range that is not one the sidecar can serve (the router's "Range" header, a stream's
// offsets).
inline constexpr std::string_view kSidecarRangeInvalid = "sidecar_range_invalid";

}  // namespace wendle::editor::calls
