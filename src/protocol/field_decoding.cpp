/*
 * Decodes scalar, packed and repeated string fields of the protobuf wire format, and builds the
 * errors for them. A field reader checks the wire type, lets the read_value of its kind consume
 * the bytes, and adds its path entry to a failed status, so a path grows from the innermost field
 * outwards. Unknown fields are skipped by walking their structure, and a look-ahead counts
 * neighbouring records so that vectors can be sized early. The callers share one MessageReader,
 * which must stand just behind the record's key when a field reader is called.
 */
#include "protocol/field_decoding.hpp"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/result.hpp"
#include "protocol/utf8_check.hpp"
#include "protocol/zigzag.hpp"

namespace wendle::protocol::wire {

DecodeStatus fail(DecodeErrorKind kind) { return base::fail(MessageDecodeError::of(kind)); }

// Puts the field's entry on the error itself, so a caller returns the result directly; passing it
// through add_path as well would record the field twice.
DecodeStatus fail(DecodeErrorKind kind, const PathEntry& at) {
  auto error = MessageDecodeError::of(kind);
  error.push_path(at);
  return base::fail(std::move(error));
}

DecodeStatus fail_wire_type(WireType actual, WireType expected) {
  return base::fail(MessageDecodeError::wrong_wire_type(actual, expected));
}

DecodeStatus fail_wire_type(WireType actual, WireType expected, const PathEntry& at) {
  auto error = MessageDecodeError::wrong_wire_type(actual, expected);
  error.push_path(at);
  return base::fail(std::move(error));
}

// Repeats the tests of read_key in the same order to choose the error. Key 14 has wire type 6 and
// is reported as such; key 5 passes both tests, so its field number must be 0.
DecodeStatus fail_key(std::uint64_t key) {
  if (key > 0xFFFFFFFFu) return base::fail(MessageDecodeError::invalid_key(key));
  if ((key & 7) > 5) return base::fail(MessageDecodeError::invalid_wire_type_value(key & 7));
  return fail(DecodeErrorKind::invalid_tag);
}

void unreachable_branch(std::string_view union_name, std::uint32_t number) {
  std::fprintf(stderr, "internal error: entered unreachable code: invalid %.*s tag: %u\n",
               static_cast<int>(union_name.size()), union_name.data(), number);
  std::abort();
}

namespace {

DecodeStatus read_varint_value(MessageReader& reader, std::uint64_t& value) {
  if (!reader.read_varint(value)) [[unlikely]]
    return fail(DecodeErrorKind::invalid_varint);
  return {};
}

// Copies a length-delimited payload into `out` (a std::string or a byte vector).
template <class Container>
DecodeStatus read_delimited(MessageReader& reader, Container& out) {
  std::uint64_t length;
  if (!reader.read_varint(length)) [[unlikely]]
    return fail(DecodeErrorKind::invalid_varint);
  // Checked before any memory is taken, so a huge length prefix cannot cause a huge allocation. It
  // also keeps the cast to size_t below from losing bits.
  if (length > reader.remaining()) [[unlikely]]
    return fail(DecodeErrorKind::buffer_underflow);
  const auto count = static_cast<std::size_t>(length);
  const auto here = reader.contiguous();
  // When the whole payload lies in the current piece, one assign copies it without the zero fill
  // that resize does on the other path, where the payload spans pieces.
  if (here.size() >= count) [[likely]] {
    out.assign(reinterpret_cast<const typename Container::value_type*>(here.data()),
               reinterpret_cast<const typename Container::value_type*>(here.data()) + count);
    reader.advance(count);
  } else {
    out.resize(count);
    reader.copy_to(reinterpret_cast<std::uint8_t*>(out.data()), count);
  }
  return {};
}

}  // namespace

template <>
DecodeStatus read_value<Bool>(MessageReader& reader, bool& value) {
  std::uint64_t raw;
  if (auto status = read_varint_value(reader, raw); !status) return status;
  // Tests all 64 bits, so any nonzero varint, such as 2, reads as true.
  value = raw != 0;
  return {};
}

template <>
DecodeStatus read_value<Int32>(MessageReader& reader, std::int32_t& value) {
  std::uint64_t raw;
  if (auto status = read_varint_value(reader, raw); !status) return status;
  // Negative int32 values travel sign-extended to 64 bits. Keeping the low 32 bits turns
  // 0xFFFFFFFFFFFFFFFF back into -1.
  value = static_cast<std::int32_t>(static_cast<std::uint32_t>(raw));
  return {};
}

template <>
DecodeStatus read_value<Uint32>(MessageReader& reader, std::uint32_t& value) {
  std::uint64_t raw;
  if (auto status = read_varint_value(reader, raw); !status) return status;
  value = static_cast<std::uint32_t>(raw);
  return {};
}

template <>
DecodeStatus read_value<Uint64>(MessageReader& reader, std::uint64_t& value) {
  return read_varint_value(reader, value);
}

template <>
DecodeStatus read_value<Sint32>(MessageReader& reader, std::int32_t& value) {
  std::uint64_t raw;
  if (auto status = read_varint_value(reader, raw); !status) return status;
  // Cut to 32 bits before the zigzag step; a raw 3 becomes -2.
  value = zigzag_decode32(static_cast<std::uint32_t>(raw));
  return {};
}

template <>
DecodeStatus read_value<Sint64>(MessageReader& reader, std::int64_t& value) {
  std::uint64_t raw;
  if (auto status = read_varint_value(reader, raw); !status) return status;
  value = zigzag_decode64(raw);
  return {};
}

template <>
DecodeStatus read_value<Double>(MessageReader& reader, double& value) {
  std::uint64_t raw;
  if (!reader.read_fixed64(raw)) [[unlikely]]
    return fail(DecodeErrorKind::buffer_underflow);
  value = std::bit_cast<double>(raw);
  return {};
}

template <>
DecodeStatus read_value<String>(MessageReader& reader, std::string& value) {
  if (auto status = read_delimited(reader, value); !status) return status;
  // Runs after the copy, when the bytes are contiguous even if the input was in pieces. On failure
  // `value` already holds the rejected bytes.
  if (!is_utf8(reinterpret_cast<const std::uint8_t*>(value.data()), value.size())) [[unlikely]]
    return fail(DecodeErrorKind::invalid_string);
  return {};
}

template <>
DecodeStatus read_value<Bytes>(MessageReader& reader, std::vector<std::uint8_t>& value) {
  return read_delimited(reader, value);
}

template <class Kind>
DecodeStatus read_scalar(MessageReader& reader, WireType wire_type, typename Kind::Value& value,
                         const PathEntry& at) {
  if (wire_type != Kind::wire_type) [[unlikely]]
    return fail_wire_type(wire_type, Kind::wire_type, at);
  DecodeStatus status = read_value<Kind>(reader, value);
  add_path(status, at);
  return status;
}

template <class Kind>
DecodeStatus read_scalar(MessageReader& reader, WireType wire_type,
                         std::optional<typename Kind::Value>& value, const PathEntry& at) {
  if (wire_type != Kind::wire_type) [[unlikely]]
    return fail_wire_type(wire_type, Kind::wire_type, at);
  // The field becomes present before its value is read, so a record carrying the default still
  // counts as set. A later record overwrites the value, and the last one wins.
  if (!value) value.emplace();
  DecodeStatus status = read_value<Kind>(reader, *value);
  add_path(status, at);
  return status;
}

template <class Kind>
DecodeStatus read_packed(MessageReader& reader, WireType wire_type,
                         std::vector<typename Kind::Value>& values, const PathEntry& at) {
  // A single unpacked record. The instantiated kinds are varint or 64-bit, so this cannot be
  // mistaken for a packed run, which is length-delimited.
  if (wire_type == Kind::wire_type) {
    DecodeStatus status = read_value<Kind>(reader, values.emplace_back());
    add_path(status, at);
    return status;
  }
  if (wire_type != WireType::length_delimited) [[unlikely]]
    return fail_wire_type(wire_type, Kind::wire_type, at);
  // Ends are measured in bytes still remaining: with 20 left after the prefix and a length of 5,
  // stop_at is 15.
  std::size_t stop_at = 0;
  if (auto status = read_length(reader, stop_at); !status) [[unlikely]] {
    add_path(status, at);
    return status;
  }
  // Room for the whole run at once: exact for doubles, at most one value per byte for varints.
  // Growing at least geometrically keeps many short runs of one field linear in time.
  const std::size_t run = reader.remaining() - stop_at;
  const std::size_t wanted =
      values.size() + (Kind::wire_type == WireType::sixty_four_bit ? run / 8 : run);
  // With 4 values in a capacity of 4, a one-byte run wants 5 and reserves 8; a ten-byte varint run
  // wants 14 and reserves 14.
  if (wanted > values.capacity()) values.reserve(std::max(wanted, 2 * values.capacity()));
  while (reader.remaining() > stop_at) {
    if (auto status = read_value<Kind>(reader, values.emplace_back()); !status) [[unlikely]] {
      add_path(status, at);
      return status;
    }
  }
  // A value may read past the end of the run, since read_value does not know stop_at. A 12-byte
  // run of doubles does so on its second value, leaving remaining() 4 below stop_at.
  if (reader.remaining() != stop_at) [[unlikely]]
    return fail(DecodeErrorKind::delimited_length_exceeded, at);
  return {};
}

template <class Kind>
DecodeStatus read_repeated(MessageReader& reader, WireType wire_type,
                           std::vector<typename Kind::Value>& values, const PathEntry& at) {
  if (wire_type != Kind::wire_type) [[unlikely]]
    return fail_wire_type(wire_type, Kind::wire_type, at);
  // The element is appended first and read in place, so after a failure the vector still holds it.
  DecodeStatus status = read_value<Kind>(reader, values.emplace_back());
  add_path(status, at);
  return status;
}

// The template bodies live only in this file, so a kind used elsewhere needs its instantiation
// here to match the extern declaration in the header.
#define WENDLE_PROTOCOL_DEFINE_SCALAR_READERS(Kind)                                              \
  template DecodeStatus read_scalar<Kind>(MessageReader&, WireType, Kind::Value&,                \
                                          const PathEntry&);                                     \
  template DecodeStatus read_scalar<Kind>(MessageReader&, WireType, std::optional<Kind::Value>&, \
                                          const PathEntry&);
WENDLE_PROTOCOL_DEFINE_SCALAR_READERS(Bool)
WENDLE_PROTOCOL_DEFINE_SCALAR_READERS(Int32)
WENDLE_PROTOCOL_DEFINE_SCALAR_READERS(Uint32)
WENDLE_PROTOCOL_DEFINE_SCALAR_READERS(Uint64)
WENDLE_PROTOCOL_DEFINE_SCALAR_READERS(Sint32)
WENDLE_PROTOCOL_DEFINE_SCALAR_READERS(Sint64)
WENDLE_PROTOCOL_DEFINE_SCALAR_READERS(Double)
WENDLE_PROTOCOL_DEFINE_SCALAR_READERS(String)
WENDLE_PROTOCOL_DEFINE_SCALAR_READERS(Bytes)
#undef WENDLE_PROTOCOL_DEFINE_SCALAR_READERS
template DecodeStatus read_packed<Uint32>(MessageReader&, WireType, std::vector<std::uint32_t>&,
                                          const PathEntry&);
template DecodeStatus read_packed<Double>(MessageReader&, WireType, std::vector<double>&,
                                          const PathEntry&);
template DecodeStatus read_repeated<String>(MessageReader&, WireType, std::vector<std::string>&,
                                            const PathEntry&);

// Takes the reader by value, so looking ahead does not move the caller's position. The result only
// sizes a vector: on malformed or cut-off bytes it returns the count so far and leaves the error
// to the real decoding. For key 0x0A and bytes 01 xx 0A 01 xx 12, it counts 2 and stops at 12.
std::size_t count_adjacent_records(MessageReader reader, std::uint32_t key,
                                   std::size_t stop_at) noexcept {
  const auto bytes = reader.contiguous();
  const std::uint8_t* p = bytes.data();
  const std::uint8_t* const end = p + std::min(bytes.size(), reader.remaining() - stop_at);
  // The key as its varint bytes: 0x0A is one byte, while 0x92 (field 18, length-delimited) becomes
  // 0x92 then 0x01.
  const std::uint8_t key_low = static_cast<std::uint8_t>(key < 0x80 ? key : (key | 0x80));
  const std::uint8_t key_high = static_cast<std::uint8_t>(key >> 7);
  std::size_t count = 0;
  for (;;) {
    ++count;
    std::uint64_t length = 0;
    for (int shift = 0;; shift += 7) {
      // Shifts 0 to 63 allow ten bytes, the longest varint.
      if (p == end || shift > 63) return count;
      const std::uint8_t byte = *p++;
      length |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
      if (byte < 0x80) break;
    }
    // Equality stops too: a record that ends exactly at `end` has no key after it, and the read of
    // the next key byte relies on one being there.
    if (length >= static_cast<std::uint64_t>(end - p)) return count;
    p += length;
    if (*p++ != key_low) return count;
    if (key >= 0x80 && (p == end || *p++ != key_high)) return count;
  }
}

// Each nested group costs one unit of budget, which bounds the recursion on hostile nesting. With
// budget 1, an empty group can be skipped, but any field inside it fails with recursion_limit.
DecodeStatus skip_field(MessageReader& reader, std::uint32_t number, WireType wire_type,
                        std::uint32_t budget) {
  if (budget == 0) [[unlikely]]
    return fail(DecodeErrorKind::recursion_limit);
  switch (wire_type) {
    case WireType::varint: {
      std::uint64_t ignored;
      return read_varint_value(reader, ignored);
    }
    case WireType::sixty_four_bit:
    case WireType::thirty_two_bit: {
      const std::size_t count = wire_type == WireType::sixty_four_bit ? 8 : 4;
      if (reader.remaining() < count) return fail(DecodeErrorKind::buffer_underflow);
      reader.advance(count);
      return {};
    }
    case WireType::length_delimited: {
      std::uint64_t length;
      if (!reader.read_varint(length)) return fail(DecodeErrorKind::invalid_varint);
      if (length > reader.remaining()) return fail(DecodeErrorKind::buffer_underflow);
      reader.advance(static_cast<std::size_t>(length));
      return {};
    }
    // A group has no length prefix, so its fields are skipped one by one until its end key. Nested
    // groups consume their own end keys in the recursive call, so one seen here must carry this
    // group's number.
    case WireType::start_group:
      for (;;) {
        std::uint32_t inner_number = 0;
        WireType inner_type = WireType::varint;
        if (auto status = read_key(reader, inner_number, inner_type); !status) return status;
        if (inner_type == WireType::end_group) {
          if (inner_number != number) return fail(DecodeErrorKind::unexpected_end_group);
          return {};
        }
        if (auto status = skip_field(reader, inner_number, inner_type, budget - 1); !status)
          return status;
      }
    // An end key reaching this point has no open group to close.
    case WireType::end_group:
      return fail(DecodeErrorKind::unexpected_end_group);
  }
  return {};
}

}  // namespace wendle::protocol::wire
