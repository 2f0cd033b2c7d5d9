#pragma once

// What the generated message code builds on: the member types and the declarations of the
// message operations. Included by every generated message header.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "protocol/field_kinds.hpp"
#include "protocol/message_decode_error.hpp"
#include "protocol/message_encode_error.hpp"
#include "protocol/message_reader.hpp"
#include "protocol/message_sink.hpp"
#include "protocol/owned.hpp"
#include "protocol/wire_type.hpp"
