/*
 * Reads the sidecar's ready line and judges it in two steps: parsing turns the text into a record,
 * and validation then looks at the values, ending with the host, which must be a numeric loopback
 * address. Neither step keeps any state.
 */
#include "editor/sidecar/sidecar_handshake.hpp"

#include <arpa/inet.h>

#include <array>
#include <cstdint>

#include "base/utf8.hpp"
#include "editor/sidecar/sidecar_errors.hpp"
#include "editor/sidecar/unicode_text.hpp"

namespace wendle::editor::sidecar {
namespace {

constexpr std::size_t kQuotedCharacters = 160;

// What the host text is, judged by the standard parser of numeric addresses: no brackets, no
// names, no zone suffix, no leading zeros in IPv4 octets.
enum class HostKind { invalid, loopback, other };

HostKind classify_host(const std::string& host) {
  // Large enough for IPv6; an IPv4 address fills the first four bytes, leftmost octet first.
  std::array<std::uint8_t, 16> bytes{};
  if (::inet_pton(AF_INET, host.c_str(), bytes.data()) == 1) {
    // The whole 127 block counts as loopback, whatever the other three octets are.
    return bytes[0] == 127 ? HostKind::loopback : HostKind::other;
  }
  if (::inet_pton(AF_INET6, host.c_str(), bytes.data()) == 1) {
    // Exactly ::1; an IPv4-mapped loopback address is not the IPv6 loopback.
    constexpr std::array<std::uint8_t, 16> loopback{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    return bytes == loopback ? HostKind::loopback : HostKind::other;
  }
  return HostKind::invalid;
}

}  // namespace

[[nodiscard]] base::Result<SidecarHandshake> parse_sidecar_handshake(std::string_view line) {
  std::string_view trimmed = base::trim_unicode_whitespace(line);
  if (trimmed.empty()) return base::fail(kHandshakeEmpty);
  auto handshake = base::decode_from_text<SidecarHandshake>(trimmed);
  if (!handshake) {
    // The quotation is bounded, so a sidecar that prints something else entirely cannot swell the
    // error text.
    return base::fail(with_reason(kHandshakeInvalid,
                                  handshake.error().display() + "; received=" +
                                      std::string(first_characters(trimmed, kQuotedCharacters))));
  }
  return std::move(*handshake);
}

[[nodiscard]] base::Result<> validate_sidecar_handshake(const SidecarHandshake& handshake) {
  // Each text must match exactly, so a protocol version of "2.1" is refused just as "1.0" is.
  if (handshake.protocol_version != "2.0" || handshake.transport != "grpc" ||
      handshake.http_version != "2" || handshake.api_package != "kelvor.sidecar.v2") {
    return base::fail(kProtocolVersionMismatch);
  }
  // Both values pass parsing, as an empty string and a 16-bit zero are well formed, so they are
  // caught here.
  if (handshake.instance_id.empty() || handshake.port == 0) {
    return base::fail(kHandshakeInvalid);
  }
  // A name such as "localhost" is invalid and not looked up; a numeric address of another machine
  // gets its own code.
  switch (classify_host(handshake.host)) {
    case HostKind::invalid:
      return base::fail(kHostInvalid);
    case HostKind::other:
      return base::fail(kHostNotLoopback);
    case HostKind::loopback:
      break;
  }
  return {};
}

}  // namespace wendle::editor::sidecar
