// The sidecar's answer to "/v1/health". The record checks shapes only; the health command
// compares status, protocol version and instance itself.
#pragma once

#include <string>
#include <string_view>

#include "base/json_record.hpp"

namespace wendle::types {

struct EditorSidecarHealth {
  std::string status;
  std::string protocol_version;
  std::string service_version;
  std::string instance_id;  // new at every start of the sidecar
};

[[nodiscard]] base::JsonResult<EditorSidecarHealth> parse_editor_sidecar_health(
    std::string_view text);

}  // namespace wendle::types

template <>
struct wendle::base::JsonRecord<wendle::types::EditorSidecarHealth> {
  using R = wendle::types::EditorSidecarHealth;
  // clang-format off
  static constexpr auto spec = record<R>("EditorSidecarHealth", UnknownKeys::ignore,
                                         required("status", &R::status),
                                         required("protocolVersion", &R::protocol_version),
                                         required("serviceVersion", &R::service_version),
                                         required("instanceId", &R::instance_id));
  // clang-format on
};
