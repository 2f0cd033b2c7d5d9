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

// A message over the 4 MiB (4,194,304 bytes) a message of the channel may have: the engine's reply
// over the shell's receive limit, or the shell's request over the engine's. The text names the
// limit, so that the user learns what was too large instead of an unknown outcome.
inline constexpr std::string_view kSidecarReplyTooLarge =
    "sidecar_reply_too_large:detail_limit_bytes=4194304";
inline constexpr std::string_view kSidecarRequestTooLarge =
    "sidecar_request_too_large:detail_limit_bytes=4194304";

// A byte range that is not one the sidecar can serve (the router's "Range" header, a stream's
// offsets).
inline constexpr std::string_view kSidecarRangeInvalid = "sidecar_range_invalid";

}  // namespace wendle::editor::calls
