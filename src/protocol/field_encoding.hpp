#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <type_traits>
#include <vector>

#include "protocol/field_kinds.hpp"
#include "protocol/owned.hpp"

// Sizes and backward writers of one field, by kind and presence, as the generated encoded_size
// and write_fields_before call them (one call per field). `key_size` and `key` are constants of
// the generated code. The three forms of presence:
//   - a value without presence (a plain proto3 scalar) is skipped at its default;
//   - an std::optional value is written whenever present, also at its default;
//   - the *_always forms write a value unconditionally (a set oneof branch).
// A message field is an std::optional<T>, or an Owned<T> where the field leads back to its own
// type; present, it is written even when it is empty.
namespace wendle::protocol::wire {

template <class T>
const T* held_message(const std::optional<T>& field) noexcept {
  return field ? &*field : nullptr;
}
template <class T>
const T* held_message(const Owned<T>& field) noexcept {
  return field ? &*field : nullptr;
}

// Sizes.

template <class Kind>
std::size_t size_scalar(std::size_t key_size, const typename Kind::Value& value) noexcept {
  return Kind::is_default(value) ? 0 : key_size + Kind::size(value);
}
template <class Kind>
std::size_t size_scalar(std::size_t key_size,
                        const std::optional<typename Kind::Value>& value) noexcept {
  return value ? key_size + Kind::size(*value) : 0;
}
template <class Kind>
std::size_t size_always(std::size_t key_size, const typename Kind::Value& value) noexcept {
  return key_size + Kind::size(value);
}

inline std::size_t size_embedded(std::size_t key_size, std::size_t body) noexcept {
  return key_size + varint_size(body) + body;
}
template <class T>
std::size_t size_message_always(std::size_t key_size, const T& message) {
  return size_embedded(key_size, message.encoded_size());
}
template <class T>
std::size_t size_message_always(std::size_t key_size, const Owned<T>& message) {
  return size_embedded(key_size, message ? message->encoded_size() : 0);
}
template <class Field>
std::size_t size_message(std::size_t key_size, const Field& field) {
  const auto* message = held_message(field);
  return message ? size_embedded(key_size, message->encoded_size()) : 0;
}

// A packed run of numbers: one record holding every value; nothing when empty.
template <class Kind>
std::size_t size_packed(std::size_t key_size,
                        const std::vector<typename Kind::Value>& values) noexcept {
  if (values.empty()) return 0;
  std::size_t body = 0;
  if constexpr (Kind::wire_type == WireType::sixty_four_bit) {
    body = 8 * values.size();
  } else {
    for (const auto value : values) body += Kind::size(value);
  }
  return size_embedded(key_size, body);
}

// One record per element, empty elements included.
template <class Kind>
std::size_t size_repeated(std::size_t key_size,
                          const std::vector<typename Kind::Value>& values) noexcept {
  std::size_t total = key_size * values.size();
  for (const auto& value : values) total += Kind::size(value);
  return total;
}
template <class T>
std::size_t size_repeated_message(std::size_t key_size, const std::vector<T>& messages) {
  std::size_t total = 0;
  for (const auto& message : messages) total += size_embedded(key_size, message.encoded_size());
  return total;
}

// A map entry writes its key (field 1) unless empty and its value (field 2) unless it is the value
// type's default; a message value is default when nothing of it would be written.
template <class ValueKind>
std::size_t size_map_value(const typename ValueKind::Value& value) {
  if constexpr (requires { value.encoded_size(); }) {
    const std::size_t body = value.encoded_size();
    return body == 0 ? 0 : size_embedded(1, body);
  } else {
    return size_scalar<ValueKind>(1, value);
  }
}
template <class ValueKind>
std::size_t size_map(std::size_t key_size, const Map<typename ValueKind::Value>& map) {
  std::size_t total = 0;
  for (const auto& [key, value] : map) {
    total +=
        size_embedded(key_size, size_scalar<String>(1, key) + size_map_value<ValueKind>(value));
  }
  return total;
}

// Writers: each writes its record so that it ends at `end` and returns the record's start.

template <class Kind>
std::uint8_t* put_always(std::uint8_t* end, std::uint32_t key,
                         const typename Kind::Value& value) noexcept {
  return put_key_before(Kind::put_before(end, value), key);
}
template <class Kind>
std::uint8_t* put_scalar(std::uint8_t* end, std::uint32_t key,
                         const typename Kind::Value& value) noexcept {
  return Kind::is_default(value) ? end : put_always<Kind>(end, key, value);
}
template <class Kind>
std::uint8_t* put_scalar(std::uint8_t* end, std::uint32_t key,
                         const std::optional<typename Kind::Value>& value) noexcept {
  return value ? put_always<Kind>(end, key, *value) : end;
}

// Key and length in front of a body already written between `body` and `end`.
inline std::uint8_t* put_embedded_prefix(std::uint8_t* body, std::uint8_t* end,
                                         std::uint32_t key) noexcept {
  return put_key_before(put_varint_before(body, static_cast<std::uint64_t>(end - body)), key);
}
template <class T>
std::uint8_t* put_message_always(std::uint8_t* end, std::uint32_t key, const T& message) {
  return put_embedded_prefix(message.write_fields_before(end), end, key);
}
template <class T>
std::uint8_t* put_message_always(std::uint8_t* end, std::uint32_t key, const Owned<T>& message) {
  return put_embedded_prefix(message ? message->write_fields_before(end) : end, end, key);
}
template <class Field>
std::uint8_t* put_message(std::uint8_t* end, std::uint32_t key, const Field& field) {
  const auto* message = held_message(field);
  return message ? put_message_always(end, key, *message) : end;
}

template <class Kind>
std::uint8_t* put_packed(std::uint8_t* end, std::uint32_t key,
                         const std::vector<typename Kind::Value>& values) noexcept {
  if (values.empty()) return end;
  std::uint8_t* p = end;
  for (auto it = values.rbegin(); it != values.rend(); ++it) p = Kind::put_before(p, *it);
  return put_embedded_prefix(p, end, key);
}

template <class Kind>
std::uint8_t* put_repeated(std::uint8_t* end, std::uint32_t key,
                           const std::vector<typename Kind::Value>& values) noexcept {
  for (auto it = values.rbegin(); it != values.rend(); ++it) end = put_always<Kind>(end, key, *it);
  return end;
}
template <class T>
std::uint8_t* put_repeated_message(std::uint8_t* end, std::uint32_t key,
                                   const std::vector<T>& messages) {
  for (auto it = messages.rbegin(); it != messages.rend(); ++it)
    end = put_message_always(end, key, *it);
  return end;
}

template <class ValueKind>
std::uint8_t* put_map_value(std::uint8_t* end, const typename ValueKind::Value& value) {
  if constexpr (requires { value.write_fields_before(end); }) {
    // Written only when something of the message was written.
    std::uint8_t* body = value.write_fields_before(end);
    return body == end ? end
                       : put_embedded_prefix(body, end, field_key(2, WireType::length_delimited));
  } else {
    return put_scalar<ValueKind>(end, field_key(2, ValueKind::wire_type), value);
  }
}
template <class ValueKind>
std::uint8_t* put_map(std::uint8_t* end, std::uint32_t key,
                      const Map<typename ValueKind::Value>& map) {
  for (auto it = map.rbegin(); it != map.rend(); ++it) {
    std::uint8_t* p = put_map_value<ValueKind>(end, it->second);
    p = put_scalar<String>(p, field_key(1, WireType::length_delimited), it->first);
    end = put_embedded_prefix(p, end, key);
  }
  return end;
}

}  // namespace wendle::protocol::wire
