#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "protocol/field_kinds.hpp"
#include "protocol/message_decode_error.hpp"
#include "protocol/message_reader.hpp"
#include "protocol/owned.hpp"

// Reading field records into messages, as the generated read_field, read_embedded and read_branch
// call it (one call per field). Every function reads one record whose key has been read; on
// failure the field readers add their PathEntry (the owning message and the field) to the error.
// `budget` is the recursion budget of the message that owns the field.
namespace wendle::protocol::wire {

// The budget a whole-message decode starts with: at most 100 embedded levels below it.
inline constexpr std::uint32_t kRecursionBudget = 100;

// Failures; out of line, because they are rare.
[[gnu::cold]] DecodeStatus fail(DecodeErrorKind kind);
[[gnu::cold]] DecodeStatus fail(DecodeErrorKind kind, const PathEntry& at);
[[gnu::cold]] DecodeStatus fail_wire_type(WireType actual, WireType expected);
[[gnu::cold]] DecodeStatus fail_wire_type(WireType actual, WireType expected, const PathEntry& at);
[[gnu::cold]] DecodeStatus fail_key(std::uint64_t key);

// Adds `at` to a failed status on its way out (in place, so the status is never copied).
inline void add_path(DecodeStatus& status, const PathEntry& at) {
  if (!status) [[unlikely]]
    status.error().push_path(at);
}

// Reads a key and checks it, in this order: above 2^32-1, wire type 6 or 7, field number 0.
inline DecodeStatus read_key(MessageReader& reader, std::uint32_t& number, WireType& wire_type) {
  std::uint64_t key;
  if (!reader.read_varint(key)) [[unlikely]]
    return fail(DecodeErrorKind::invalid_varint);
  if (key > 0xFFFFFFFFu || (key & 7) > 5 || key < 8) [[unlikely]]
    return fail_key(key);
  number = static_cast<std::uint32_t>(key >> 3);
  wire_type = static_cast<WireType>(key & 7);
  return {};
}

// Skips a record of a field the message does not have; its bytes are dropped.
DecodeStatus skip_field(MessageReader& reader, std::uint32_t number, WireType wire_type,
                        std::uint32_t budget);

// The value of one scalar record whose wire type has been checked.
template <class Kind>
DecodeStatus read_value(MessageReader& reader, typename Kind::Value& value);

// Scalar fields, with and without presence.
template <class Kind>
DecodeStatus read_scalar(MessageReader& reader, WireType wire_type, typename Kind::Value& value,
                         const PathEntry& at);
template <class Kind>
DecodeStatus read_scalar(MessageReader& reader, WireType wire_type,
                         std::optional<typename Kind::Value>& value, const PathEntry& at);
// Repeated numbers: packed runs and single records of the kind's own wire type, in any mix.
template <class Kind>
DecodeStatus read_packed(MessageReader& reader, WireType wire_type,
                         std::vector<typename Kind::Value>& values, const PathEntry& at);
// Repeated strings (or bytes): one element per record.
template <class Kind>
DecodeStatus read_repeated(MessageReader& reader, WireType wire_type,
                           std::vector<typename Kind::Value>& values, const PathEntry& at);

#define WENDLE_PROTOCOL_DECLARE_SCALAR_READERS(Kind)                                     \
  template <>                                                                            \
  DecodeStatus read_value<Kind>(MessageReader&, Kind::Value&);                           \
  extern template DecodeStatus read_scalar<Kind>(MessageReader&, WireType, Kind::Value&, \
                                                 const PathEntry&);                      \
  extern template DecodeStatus read_scalar<Kind>(MessageReader&, WireType,               \
                                                 std::optional<Kind::Value>&, const PathEntry&);
WENDLE_PROTOCOL_DECLARE_SCALAR_READERS(Bool)
WENDLE_PROTOCOL_DECLARE_SCALAR_READERS(Int32)
WENDLE_PROTOCOL_DECLARE_SCALAR_READERS(Uint32)
WENDLE_PROTOCOL_DECLARE_SCALAR_READERS(Uint64)
WENDLE_PROTOCOL_DECLARE_SCALAR_READERS(Sint32)
WENDLE_PROTOCOL_DECLARE_SCALAR_READERS(Sint64)
WENDLE_PROTOCOL_DECLARE_SCALAR_READERS(Double)
WENDLE_PROTOCOL_DECLARE_SCALAR_READERS(String)
WENDLE_PROTOCOL_DECLARE_SCALAR_READERS(Bytes)
#undef WENDLE_PROTOCOL_DECLARE_SCALAR_READERS
extern template DecodeStatus read_packed<Uint32>(MessageReader&, WireType,
                                                 std::vector<std::uint32_t>&, const PathEntry&);
extern template DecodeStatus read_packed<Double>(MessageReader&, WireType, std::vector<double>&,
                                                 const PathEntry&);
extern template DecodeStatus read_repeated<String>(MessageReader&, WireType,
                                                   std::vector<std::string>&, const PathEntry&);

// Reads the records of one message until `remaining()` has fallen to `stop_at`.
template <class M>
DecodeStatus read_fields(M& message, MessageReader& reader, std::size_t stop_at,
                         std::uint32_t budget) {
  while (reader.remaining() > stop_at) {
    std::uint32_t number = 0;
    WireType wire_type = WireType::varint;
    if (auto status = read_key(reader, number, wire_type); !status) [[unlikely]]
      return status;
    if (auto status = message.read_field(number, wire_type, reader, budget, stop_at); !status)
        [[unlikely]]
      return status;
  }
  return {};
}

// Reads the length prefix of a delimited record; `stop_at` is where its bytes end.
[[gnu::always_inline]] inline DecodeStatus read_length(MessageReader& reader,
                                                       std::size_t& stop_at) {
  std::uint64_t length;
  if (!reader.read_varint(length)) [[unlikely]]
    return fail(DecodeErrorKind::invalid_varint);
  const std::size_t remaining = reader.remaining();
  if (length > remaining) [[unlikely]]
    return fail(DecodeErrorKind::buffer_underflow);
  stop_at = remaining - static_cast<std::size_t>(length);
  return {};
}

// One length-delimited occurrence of a message, merged into `message`; the caller has checked
// the wire type and its own budget and passes that budget less one.
template <class M>
DecodeStatus read_embedded(M& message, MessageReader& reader, std::uint32_t budget) {
  std::size_t stop_at = 0;
  if (auto status = read_length(reader, stop_at); !status) [[unlikely]]
    return status;
  if (auto status = read_fields(message, reader, stop_at, budget); !status) [[unlikely]]
    return status;
  if (reader.remaining() != stop_at) [[unlikely]]
    return fail(DecodeErrorKind::delimited_length_exceeded);
  return {};
}

template <class T>
T& hold_message(std::optional<T>& field) {
  if (!field) field.emplace();
  return *field;
}
template <class T>
T& hold_message(Owned<T>& field) {
  if (!field) field.emplace();
  return *field;
}
template <class T>
T& hold_message(T& message) {
  return message;
}

// A message field (std::optional<T> or Owned<T>): a later occurrence merges into the held message.
template <class Field>
DecodeStatus read_message(MessageReader& reader, WireType wire_type, Field& field,
                          std::uint32_t budget, const PathEntry& at) {
  if (wire_type != WireType::length_delimited) [[unlikely]]
    return fail_wire_type(wire_type, WireType::length_delimited, at);
  if (budget == 0) [[unlikely]]
    return fail(DecodeErrorKind::recursion_limit, at);
  DecodeStatus status = hold_message(field).read_embedded(reader, budget - 1);
  add_path(status, at);
  return status;
}

// How many length-delimited records with this key follow one after another, counting the one
// whose length prefix is next. Only keys and lengths are read, and only those of the message
// being read (whose bytes end where `remaining()` is `stop_at`) that lie in the current piece:
// the records after that message's end belong to its owners.
std::size_t count_adjacent_records(MessageReader reader, std::uint32_t key,
                                   std::size_t stop_at) noexcept;

// A repeated message field of the message whose bytes end at `stop_at`: each record decodes into
// a new element. At the field's first record the vector is sized for the run of records that
// follows, so that large messages are not moved again and again as it grows.
template <class T>
DecodeStatus read_repeated_message(MessageReader& reader, WireType wire_type,
                                   std::vector<T>& messages, std::uint32_t budget,
                                   const PathEntry& at, std::uint32_t key, std::size_t stop_at) {
  if (wire_type != WireType::length_delimited) [[unlikely]]
    return fail_wire_type(wire_type, WireType::length_delimited, at);
  if (budget == 0) [[unlikely]]
    return fail(DecodeErrorKind::recursion_limit, at);
  if (messages.empty()) messages.reserve(count_adjacent_records(reader, key, stop_at));
  DecodeStatus status = messages.emplace_back().read_embedded(reader, budget - 1);
  add_path(status, at);
  return status;
}

// The value of a map entry (field 2), read with the entry's budget.
template <class ValueKind>
DecodeStatus read_map_value(MessageReader& reader, WireType wire_type,
                            typename ValueKind::Value& value, std::uint32_t budget) {
  if constexpr (requires { value.read_embedded(reader, budget); }) {
    if (wire_type != WireType::length_delimited) [[unlikely]]
      return fail_wire_type(wire_type, WireType::length_delimited);
    if (budget == 0) [[unlikely]]
      return fail(DecodeErrorKind::recursion_limit);
    return value.read_embedded(reader, budget - 1);
  } else {
    if (wire_type != ValueKind::wire_type) [[unlikely]]
      return fail_wire_type(wire_type, ValueKind::wire_type);
    return read_value<ValueKind>(reader, value);
  }
}

// One map entry: key (field 1, a string) and value (field 2), each default when missing; other
// fields are skipped. The entry replaces the value of an equal key.
template <class ValueKind>
DecodeStatus read_map_entry(MessageReader& reader, Map<typename ValueKind::Value>& map,
                            std::uint32_t budget) {
  std::size_t stop_at = 0;
  if (auto status = read_length(reader, stop_at); !status) [[unlikely]]
    return status;
  std::string key;
  typename ValueKind::Value value{};
  while (reader.remaining() > stop_at) {
    std::uint32_t number = 0;
    WireType wire_type = WireType::varint;
    if (auto status = read_key(reader, number, wire_type); !status) [[unlikely]]
      return status;
    DecodeStatus status;
    if (number == 1) {
      status = wire_type == WireType::length_delimited
                   ? read_value<String>(reader, key)
                   : fail_wire_type(wire_type, WireType::length_delimited);
    } else if (number == 2) {
      status = read_map_value<ValueKind>(reader, wire_type, value, budget);
    } else {
      status = skip_field(reader, number, wire_type, budget);
    }
    if (!status) [[unlikely]]
      return status;
  }
  if (reader.remaining() != stop_at) [[unlikely]]
    return fail(DecodeErrorKind::delimited_length_exceeded);
  map.insert_or_assign(std::move(key), std::move(value));
  return {};
}

template <class ValueKind>
DecodeStatus read_map(MessageReader& reader, WireType wire_type,
                      Map<typename ValueKind::Value>& map, std::uint32_t budget,
                      const PathEntry& at) {
  if (wire_type != WireType::length_delimited) [[unlikely]]
    return fail_wire_type(wire_type, WireType::length_delimited, at);
  if (budget == 0) [[unlikely]]
    return fail(DecodeErrorKind::recursion_limit, at);
  DecodeStatus status = read_map_entry<ValueKind>(reader, map, budget - 1);
  add_path(status, at);
  return status;
}

// A oneof, read by its owner: the union's read_branch, then the owner's path entry.
template <class Union>
DecodeStatus read_oneof(Union& value, std::uint32_t number, WireType wire_type,
                        MessageReader& reader, std::uint32_t budget, const PathEntry& at) {
  DecodeStatus status = value.read_branch(number, wire_type, reader, budget);
  add_path(status, at);
  return status;
}

// A scalar branch at variant index I: read into the held value when the union holds I, else into
// a fresh value that replaces the union's content only once it has been read.
template <std::size_t I, class Kind, class Union>
DecodeStatus read_scalar_branch(Union& value, MessageReader& reader, WireType wire_type) {
  if (wire_type != Kind::wire_type) [[unlikely]]
    return fail_wire_type(wire_type, Kind::wire_type);
  if (value.index() == I) return read_value<Kind>(reader, std::get<I>(value));
  typename Kind::Value fresh{};
  if (auto status = read_value<Kind>(reader, fresh); !status) [[unlikely]]
    return status;
  value.template emplace<I>(std::move(fresh));
  return {};
}

// A message branch at variant index I: merges into the held message when the union holds I.
template <std::size_t I, class Union>
DecodeStatus read_message_branch(Union& value, MessageReader& reader, WireType wire_type,
                                 std::uint32_t budget) {
  if (wire_type != WireType::length_delimited) [[unlikely]]
    return fail_wire_type(wire_type, WireType::length_delimited);
  if (budget == 0) [[unlikely]]
    return fail(DecodeErrorKind::recursion_limit);
  if (value.index() == I) return hold_message(std::get<I>(value)).read_embedded(reader, budget - 1);
  std::variant_alternative_t<I, typename Union::Variant> fresh{};
  if (auto status = hold_message(fresh).read_embedded(reader, budget - 1); !status) [[unlikely]]
    return status;
  value.template emplace<I>(std::move(fresh));
  return {};
}

// read_branch got a number that is not one of its union's: the owner's read_field never does that.
[[noreturn]] void unreachable_branch(std::string_view union_name, std::uint32_t number);

}  // namespace wendle::protocol::wire
