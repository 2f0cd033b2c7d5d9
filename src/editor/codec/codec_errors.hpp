// The error code the payload codec answers. Every refusal of a payload, in either direction and
// for whatever reason, is this one code, without detail: the front end learns only that the
// payload did not fit the schema.
#pragma once

#include <string_view>

namespace wendle::editor::codec {

inline constexpr std::string_view kPayloadInvalid = "sidecar_protocol_payload_invalid";

}  // namespace wendle::editor::codec
