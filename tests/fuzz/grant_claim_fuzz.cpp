// The claim frame of a grant as the grant listener receives it: what the sidecar's agent sends over
// one loopback connection, read by the listener's own frame reader (the 4-byte length, refused
// above 1024, then the payload) from a socket whose other end has stopped sending, then checked
// against the grant, the run and the nonce. A claim that passes must be exactly the grant's.
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "services/paid_ai_grants/grant_frames.hpp"
#include "types/grant_claim.hpp"

namespace {

using namespace wendle;

constexpr std::string_view kGrantId = "grant-1";
constexpr std::string_view kRunId = "run-1";
constexpr std::string_view kNonce =
    "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, ends) != 0) std::abort();
  // Every input of a few KiB fits the socket's buffer whole; the agent's side then ends, so the
  // reader meets the end of the connection after it rather than waiting for its deadline.
  if (size > 0) (void)::send(ends[1], data, size, MSG_NOSIGNAL);
  ::shutdown(ends[1], SHUT_WR);
  auto frame = services::paid_ai_grants::read_grant_frame(
      ends[0], std::chrono::steady_clock::now() + std::chrono::seconds(1));
  ::close(ends[0]);
  ::close(ends[1]);
  if (!frame) return 0;
  if (frame->empty() || frame->size() > services::paid_ai_grants::kMaxClaimFrameBytes)
    __builtin_trap();
  if (!services::paid_ai_grants::verify_grant_claim(*frame, kGrantId, kRunId, kNonce)) return 0;
  auto claim = types::parse_claim(*frame);
  if (!claim || claim->grant_id != kGrantId || claim->run_id != kRunId || claim->nonce != kNonce)
    __builtin_trap();
  return 0;
}
