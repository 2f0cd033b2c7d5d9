#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string_view>
#include <vector>

#include "protocol/message_decode_error.hpp"

namespace wendle::protocol {

// One message type of the protocol, found by its full schema name.
struct MessageType {
  // "kelvor.sidecar.v2.TaskEvent"
  std::string_view full_name;
  // The name decode error paths use ("TaskEvent").
  std::string_view type_name;
  // Decodes bytes as this type and encodes the message again: what the message code keeps of
  // them (unknown fields are gone, map entries are written without default keys and values).
  std::expected<std::vector<std::uint8_t>, MessageDecodeError> (*transcode)(
      std::span<const std::uint8_t> bytes);
};

// Every message type of the protocol's schema (and the standard messages it uses), by full name.
std::span<const MessageType> message_types() noexcept;

// The type of that full name; none for a name the schema does not have.
const MessageType* find_message_type(std::string_view full_name) noexcept;

}  // namespace wendle::protocol
