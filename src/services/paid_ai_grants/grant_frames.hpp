// The frames of the grant listener: a 4-byte big-endian length N, then N bytes of UTF-8 JSON. One
// claim frame comes from the sidecar's agent, one reply frame goes back.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "platform/socket_io.hpp"

namespace wendle::services::paid_ai_grants {

inline constexpr std::size_t kMaxClaimFrameBytes = 1024;
inline constexpr std::size_t kMaxReplyFrameBytes = 65'536;

// One claim frame read whole before `deadline`: the header, a length from 1 to 1024 (refused
// before any payload is read), then exactly that many bytes. None for a refused length, an end of
// the stream, a read error, the deadline or `stop`; they are not told apart.
std::optional<std::string> read_grant_frame(int fd, platform::SocketDeadline deadline,
                                            const std::function<bool()>& stop = {});

// The length of `payload`, then all of it, before `deadline`. Neither flushes nor shuts the
// connection down. Errors: the platform's outcome ("closed", "failed", "timed_out").
[[nodiscard]] base::Result<> write_grant_frame(int fd, std::string_view payload,
                                               platform::SocketDeadline deadline);

// Whether `payload` is a claim of exactly this grant, run and nonce; the nonce is compared in time
// that depends on its length only.
bool verify_grant_claim(std::string_view payload, std::string_view grant_id,
                        std::string_view run_id, std::string_view nonce);

}  // namespace wendle::services::paid_ai_grants
