// The error codes of a failed sidecar call that carries no usable detail of its own.
#pragma once

#include <string_view>

namespace wendle::editor::calls {

inline constexpr std::string_view kSidecarSubscriptionCancelled = "sidecar_subscription_cancelled";
inline constexpr std::string_view kSidecarResponseTimeout = "sidecar_response_timeout";
inline constexpr std::string_view kSidecarResourceExhausted = "sidecar_resource_exhausted";
inline constexpr std::string_view kSidecarUnauthenticated = "sidecar_unauthenticated";
inline constexpr std::string_view kSidecarTransportOutcomeUnknown =
    "sidecar_transport_outcome_unknown";

}  // namespace wendle::editor::calls
