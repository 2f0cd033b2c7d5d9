#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "protocol/fixed_width.hpp"
#include "protocol/varint.hpp"
#include "protocol/wire_type.hpp"
#include "protocol/zigzag.hpp"

// The scalar kinds of the schema as the generated message code uses them: the member type that
// holds a value, its wire type, when a field without presence counts as default (and is not
// written), the size of its encoded value and how that value is written. Writing goes backwards:
// a writer gets the end of the bytes it is to fill and returns their start, so that a length
// prefix can be written after (in front of) the bytes it counts, without sizing them again.
namespace wendle::protocol::wire {

// The in-memory form of a map field. Ordered, so a message always encodes the same way.
template <class Value>
using Map = std::map<std::string, Value, std::less<>>;

// Writes the varint of `value` so that it ends at `end`; returns its start.
inline std::uint8_t* put_varint_before(std::uint8_t* end, std::uint64_t value) noexcept {
  if (value < 0x80) [[likely]] {
    *--end = static_cast<std::uint8_t>(value);
    return end;
  }
  std::uint8_t* start = end - varint_size(value);
  put_varint(start, value);
  return start;
}

// Writes a field key (at most two bytes: the schema's field numbers stay below 2048).
inline std::uint8_t* put_key_before(std::uint8_t* end, std::uint32_t key) noexcept {
  if (key < 0x80) {
    *--end = static_cast<std::uint8_t>(key);
    return end;
  }
  end -= 2;
  end[0] = static_cast<std::uint8_t>(key | 0x80);
  end[1] = static_cast<std::uint8_t>(key >> 7);
  return end;
}

inline std::uint8_t* put_raw_before(std::uint8_t* end, const void* bytes,
                                    std::size_t count) noexcept {
  end -= count;
  if (count != 0) std::memcpy(end, bytes, count);
  return end;
}

struct Bool {
  using Value = bool;
  static constexpr WireType wire_type = WireType::varint;
  static bool is_default(Value value) noexcept { return !value; }
  static std::size_t size(Value) noexcept { return 1; }
  static std::uint8_t* put_before(std::uint8_t* end, Value value) noexcept {
    *--end = value ? 1 : 0;
    return end;
  }
};

// int32 and enums: a negative number travels as the ten-byte varint of its 64-bit extension.
struct Int32 {
  using Value = std::int32_t;
  static constexpr WireType wire_type = WireType::varint;
  static std::uint64_t bits(Value value) noexcept {
    return static_cast<std::uint64_t>(static_cast<std::int64_t>(value));
  }
  static bool is_default(Value value) noexcept { return value == 0; }
  static std::size_t size(Value value) noexcept { return varint_size(bits(value)); }
  static std::uint8_t* put_before(std::uint8_t* end, Value value) noexcept {
    return put_varint_before(end, bits(value));
  }
};

// uint32 and uint64: the number itself as a varint.
template <class Number>
struct UnsignedVarint {
  using Value = Number;
  static constexpr WireType wire_type = WireType::varint;
  static bool is_default(Value value) noexcept { return value == 0; }
  static std::size_t size(Value value) noexcept { return varint_size(value); }
  static std::uint8_t* put_before(std::uint8_t* end, Value value) noexcept {
    return put_varint_before(end, value);
  }
};

struct Uint32 : UnsignedVarint<std::uint32_t> {};
struct Uint64 : UnsignedVarint<std::uint64_t> {};

struct Sint32 {
  using Value = std::int32_t;
  static constexpr WireType wire_type = WireType::varint;
  static bool is_default(Value value) noexcept { return value == 0; }
  static std::size_t size(Value value) noexcept { return varint_size(zigzag_encode32(value)); }
  static std::uint8_t* put_before(std::uint8_t* end, Value value) noexcept {
    return put_varint_before(end, zigzag_encode32(value));
  }
};

struct Sint64 {
  using Value = std::int64_t;
  static constexpr WireType wire_type = WireType::varint;
  static bool is_default(Value value) noexcept { return value == 0; }
  static std::size_t size(Value value) noexcept { return varint_size(zigzag_encode64(value)); }
  static std::uint8_t* put_before(std::uint8_t* end, Value value) noexcept {
    return put_varint_before(end, zigzag_encode64(value));
  }
};

struct Double {
  using Value = double;
  static constexpr WireType wire_type = WireType::sixty_four_bit;
  // Only +0.0 is the default; -0.0 has bits of its own and is written.
  static bool is_default(Value value) noexcept { return std::bit_cast<std::uint64_t>(value) == 0; }
  static std::size_t size(Value) noexcept { return 8; }
  static std::uint8_t* put_before(std::uint8_t* end, Value value) noexcept {
    end -= 8;
    store_fixed64(end, std::bit_cast<std::uint64_t>(value));
    return end;
  }
};

// string and bytes: the length as a varint, then the bytes.
template <class Container>
struct LengthPrefixed {
  using Value = Container;
  static constexpr WireType wire_type = WireType::length_delimited;
  static bool is_default(const Value& value) noexcept { return value.empty(); }
  static std::size_t size(const Value& value) noexcept {
    return varint_size(value.size()) + value.size();
  }
  static std::uint8_t* put_before(std::uint8_t* end, const Value& value) noexcept {
    return put_varint_before(put_raw_before(end, value.data(), value.size()), value.size());
  }
};

struct String : LengthPrefixed<std::string> {};
struct Bytes : LengthPrefixed<std::vector<std::uint8_t>> {};

// The value kind of a map whose values are messages of type T.
template <class T>
struct MessageValue {
  using Value = T;
};

}  // namespace wendle::protocol::wire
