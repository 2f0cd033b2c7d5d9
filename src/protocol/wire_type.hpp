#pragma once

#include <cstdint>
#include <string_view>

namespace wendle::protocol {

// The six wire types of the Protocol Buffers encoding, numbered as on the wire.
enum class WireType : std::uint8_t {
  varint = 0,
  sixty_four_bit = 1,
  length_delimited = 2,
  start_group = 3,
  end_group = 4,
  thirty_two_bit = 5,
};

// The name a wire type has in decode error texts ("Varint", "LengthDelimited", ...).
constexpr std::string_view wire_type_name(WireType wire_type) noexcept {
  switch (wire_type) {
    case WireType::varint:
      return "Varint";
    case WireType::sixty_four_bit:
      return "SixtyFourBit";
    case WireType::length_delimited:
      return "LengthDelimited";
    case WireType::start_group:
      return "StartGroup";
    case WireType::end_group:
      return "EndGroup";
    case WireType::thirty_two_bit:
      return "ThirtyTwoBit";
  }
  return "?";
}

// The key of a field record: field number × 8 + wire type.
constexpr std::uint32_t field_key(std::uint32_t number, WireType wire_type) noexcept {
  return (number << 3) | static_cast<std::uint32_t>(wire_type);
}

}  // namespace wendle::protocol
