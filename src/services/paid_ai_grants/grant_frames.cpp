/*
 * Reads and writes length-prefixed frames on a socket and checks the claim that one carries. A
 * claim passes through read_grant_frame, which bounds its size, and then verify_grant_claim, which
 * parses it and compares it with the expected grant, run and nonce; write_grant_frame sends the
 * answer.
 */
#include "services/paid_ai_grants/grant_frames.hpp"

#include <array>
#include <cstdint>

#include "types/grant_claim.hpp"

namespace wendle::services::paid_ai_grants {
namespace {

constexpr std::size_t kHeaderBytes = 4;

std::string_view outcome_text(platform::SocketIo outcome) {
  switch (outcome) {
    case platform::SocketIo::done:
      return "done";
    case platform::SocketIo::closed:
      return "closed";
    case platform::SocketIo::timed_out:
      return "timed_out";
    case platform::SocketIo::stopped:
      return "stopped";
    case platform::SocketIo::failed:
      break;
  }
  return "failed";
}

// Every byte pair is looked at, whatever the first difference.
bool equal_in_constant_time(std::string_view a, std::string_view b) {
  // Only a difference in length ends early; the contents never do.
  if (a.size() != b.size()) return false;
  unsigned char difference = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Differing bits are gathered and never cleared: 'a' against 'c' leaves 0x02, whatever equal
    // bytes follow.
    difference |= static_cast<unsigned char>(a[i] ^ b[i]);
  }
  return difference == 0;
}

}  // namespace

std::optional<std::string> read_grant_frame(int fd, platform::SocketDeadline deadline,
                                            const std::function<bool()>& stop) {
  std::array<char, kHeaderBytes> header{};
  if (platform::read_exactly(fd, header, deadline, stop) != platform::SocketIo::done)
    return std::nullopt;
  std::uint32_t length = 0;
  // The bytes 00 00 01 2C give 300. Without the cast a byte from 0x80 up could be sign-extended,
  // where char is signed, and overwrite the higher bits.
  for (char byte : header) length = (length << 8) | static_cast<unsigned char>(byte);
  if (length < 1 || length > kMaxClaimFrameBytes) return std::nullopt;
  std::string payload(length, '\0');
  // The same deadline as for the header, so it bounds the whole frame and not each read.
  if (platform::read_exactly(fd, payload, deadline, stop) != platform::SocketIo::done)
    return std::nullopt;
  return payload;
}

base::Result<> write_grant_frame(int fd, std::string_view payload,
                                 platform::SocketDeadline deadline) {
  const auto length = static_cast<std::uint32_t>(payload.size());
  // The cast keeps the low byte of each shift, highest byte first: 300 becomes 00 00 01 2C.
  std::string frame = {static_cast<char>(length >> 24), static_cast<char>(length >> 16),
                       static_cast<char>(length >> 8), static_cast<char>(length)};
  frame.append(payload);
  const platform::SocketIo written = platform::write_fully(fd, frame, deadline);
  if (written != platform::SocketIo::done) return base::fail(outcome_text(written));
  return {};
}

bool verify_grant_claim(std::string_view payload, std::string_view grant_id,
                        std::string_view run_id, std::string_view nonce) {
  auto claim = types::parse_claim(payload);
  if (!claim) return false;
  // Computed on its own line, because inside the && chain it would be skipped whenever an id
  // differs.
  const bool nonce_matches = equal_in_constant_time(claim->nonce, nonce);
  return claim->grant_id == grant_id && claim->run_id == run_id && nonce_matches;
}

}  // namespace wendle::services::paid_ai_grants
