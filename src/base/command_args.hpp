// Taking a command's arguments out of the front end's invoke payload. Arguments are taken by key,
// one by one in the order of the command's parameters; the first that fails ends the command
// with "invalid args `{key}` for command `{command}`: {message}", which the front end receives
// unchanged.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/json_record.hpp"

namespace wendle::base {

// What the front end sent with a call: a JSON value (normally an object of named arguments) or
// raw bytes.
struct InvokePayload {
  std::variant<JsonValue, std::vector<std::uint8_t>> body;
};

template <class T>
using ArgResult = std::expected<T, std::string>;

std::string invalid_args_text(std::string_view key, std::string_view command, std::string_view message);

namespace detail {

template <class C>
struct IsOptionalCodec : std::false_type {};
template <class C>
struct IsOptionalCodec<OptionalCodec<C>> : std::true_type {};

// The argument's value, or the message for a missing key or a bytes payload. An optional
// argument whose key is absent is null.
const JsonValue* find_argument(const InvokePayload& payload, std::string_view command, std::string_view key,
                               bool optional, std::string& message);

}  // namespace detail

// Takes the argument `key` and reads it with Codec.
template <class Codec>
ArgResult<typename Codec::value_type> take_argument(const InvokePayload& payload, std::string_view command,
                                                   std::string_view key) {
  std::string message;
  const JsonValue* value =
      detail::find_argument(payload, command, key, detail::IsOptionalCodec<Codec>::value, message);
  if (!value) return std::unexpected(invalid_args_text(key, command, message));
  auto decoded = Codec::from_value(*value);
  if (!decoded) return std::unexpected(invalid_args_text(key, command, decoded.error().message));
  return std::move(*decoded);
}

// Takes the argument `key` as a record: an object by the object form, an array by the array form.
template <JsonRecordType Record>
ArgResult<Record> take_record_argument(const InvokePayload& payload, std::string_view command,
                                       std::string_view key) {
  return take_argument<RecordCodec<Record>>(payload, command, key);
}

}  // namespace wendle::base
