// The one-line record the sidecar prints on standard output when it is ready to serve.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/json_record.hpp"
#include "base/result.hpp"

namespace wendle::editor::sidecar {

struct SidecarHandshake {
  std::string protocol_version;
  std::string transport;
  std::string http_version;
  std::string api_package;
  std::string instance_id;
  std::string host;
  std::uint16_t port = 0;
};

// Reads the received first line (trimmed here): "sidecar_handshake_empty", or
// "sidecar_handshake_invalid: <reader's description>; received=<first 160 characters>".
[[nodiscard]] base::Result<SidecarHandshake> parse_sidecar_handshake(std::string_view line);

// The first failing check decides: "protocol_version_mismatch", "sidecar_handshake_invalid" (empty
// instance id or port 0), "sidecar_host_invalid" (not an IP literal), "sidecar_host_not_loopback".
[[nodiscard]] base::Result<> validate_sidecar_handshake(const SidecarHandshake& handshake);

}  // namespace wendle::editor::sidecar

template <>
struct wendle::base::JsonRecord<wendle::editor::sidecar::SidecarHandshake> {
  using R = wendle::editor::sidecar::SidecarHandshake;
  // clang-format off
  static constexpr auto spec = record<R>("SidecarHandshake", UnknownKeys::ignore,
                                         required("protocolVersion", &R::protocol_version),
                                         required("transport", &R::transport),
                                         required("httpVersion", &R::http_version),
                                         required("apiPackage", &R::api_package),
                                         required("instanceId", &R::instance_id),
                                         required("host", &R::host),
                                         required("port", &R::port));
  // clang-format on
};
