/*
 * Plays the claiming side of a grant over a loopback TCP connection: it sends one JSON payload
 * behind a four-byte length, reads one reply framed the same way, and appends the outcome to a log
 * file. claim_agent_grant ties the steps together, and each failure on the way collapses into an
 * absent reply, logged as null. Descriptors are held by UniqueFd, so early returns close them.
 */
#include "standin/engine/agent/agent_grant_claim.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <array>
#include <chrono>
#include <optional>
#include <string>

#include "base/json_value.hpp"
#include "platform/environment_variable.hpp"
#include "platform/fd_io.hpp"
#include "platform/socket_io.hpp"
#include "platform/unique_fd.hpp"

namespace wendle::standin {
namespace {

constexpr std::chrono::minutes kReplyWait{2};

std::string_view claim_name(GrantClaim claim) {
  switch (claim) {
    case GrantClaim::right:
      return "right";
    case GrantClaim::wrong_nonce:
      return "wrongNonce";
    case GrantClaim::none:
      return "none";
  }
  // Reached only by a value outside the enumeration, as the switch covers the named ones.
  return "none";
}

// The nonce with its last character changed: as long as the right one, wrong in one place only.
std::string wrong_nonce(std::string nonce) {
  // An empty string has no last character to change, so a one-character nonce stands in for it.
  if (nonce.empty()) return "0";
  // A final '0' becomes '1' and anything else becomes '0', so the result always differs: "ab0"
  // gives "ab1" and "ab7" gives "ab0".
  nonce.back() = nonce.back() == '0' ? '1' : '0';
  return nonce;
}

// Puts the payload's length in front, high byte first: 300 bytes of payload get the prefix 00 00
// 01 2C. read_reply decodes the same layout.
std::string frame_of(const std::string& payload) {
  const auto length = static_cast<std::uint32_t>(payload.size());
  std::string frame = {static_cast<char>(length >> 24), static_cast<char>(length >> 16),
                       static_cast<char>(length >> 8), static_cast<char>(length)};
  return frame + payload;
}

platform::UniqueFd connect_to_listener(std::uint32_t port) {
  platform::UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  // The range is checked before the port is narrowed to 16 bits, where 65537 would turn into port
  // 1.
  if (!fd || port == 0 || port > 0xFFFF) return {};
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
    return {};
  return fd;
}

// The payload of the one reply frame, or none when the listener closed without writing one.
std::optional<std::string> read_reply(int fd) {
  const auto deadline = std::chrono::steady_clock::now() + kReplyWait;
  std::array<char, 4> header{};
  if (platform::read_exactly(fd, header, deadline) != platform::SocketIo::done) return std::nullopt;
  std::uint32_t length = 0;
  // The cast to unsigned char matters where char is signed: a byte such as 0x80 would otherwise be
  // sign-extended and overwrite the higher bits already gathered.
  for (char byte : header) length = (length << 8) | static_cast<unsigned char>(byte);
  std::string payload(length, '\0');
  if (platform::read_exactly(fd, payload, deadline) != platform::SocketIo::done)
    return std::nullopt;
  return payload;
}

std::optional<std::string> send_claim(const kelvor::sidecar::v2::AgentAiGrant& grant,
                                      GrantClaim claim) {
  const platform::UniqueFd fd = connect_to_listener(grant.port());
  if (!fd) return std::nullopt;
  const std::string nonce =
      claim == GrantClaim::wrong_nonce ? wrong_nonce(grant.nonce()) : grant.nonce();
  const base::JsonValue payload = {
      {"grantId", grant.grant_id()}, {"runId", grant.run_id()}, {"nonce", nonce}};
  const auto deadline = std::chrono::steady_clock::now() + kReplyWait;
  if (platform::write_fully(fd.get(), frame_of(payload.dump()), deadline) !=
      platform::SocketIo::done)
    return std::nullopt;
  return read_reply(fd.get());
}

void log_claim(GrantClaim claim, std::uint32_t port, const std::optional<std::string>& reply) {
  const auto file_name = platform::environment_variable(kClaimLogVariable);
  // With the variable unset or empty, no log is kept.
  if (!file_name || file_name->empty()) return;
  const platform::UniqueFd file(
      ::open(file_name->c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600));
  if (!file) return;
  const base::JsonValue line = {{"claim", claim_name(claim)},
                                {"port", port},
                                {"reply", reply ? base::JsonValue(*reply) : base::JsonValue()}};
  (void)platform::write_all(file.get(), line.dump() + "\n");
}

}  // namespace

void claim_agent_grant(const kelvor::sidecar::v2::AgentAiGrant& grant, GrantClaim claim) {
  const std::optional<std::string> reply =
      claim == GrantClaim::none ? std::nullopt : send_claim(grant, claim);
  // Runs for every outcome, so a grant that was deliberately not claimed gets its line too.
  log_claim(claim, grant.port(), reply);
}

}  // namespace wendle::standin
