// Taking a command's arguments out of the front end's invoke payload. Arguments are taken by key,
// one by one in the order of the command's parameters; the first that fails ends the command
// with "invalid args `{key}` for command `{command}`: {message}", which the front end receives
// unchanged.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/json_record.hpp"
#include "base/result.hpp"

namespace wendle::base {

// What the front end sent with a call: a JSON value (normally an object of named arguments) or
// raw bytes.
struct InvokePayload {
  std::variant<JsonValue, std::vector<std::uint8_t>> body;
};

std::string invalid_args_text(std::string_view key, std::string_view command,
                              std::string_view message);

namespace detail {

template <class C>
struct IsOptionalCodec : std::false_type {};
template <class C>
struct IsOptionalCodec<OptionalCodec<C>> : std::true_type {};

// The argument's value, or the message for a missing key or a bytes payload. An optional
// argument whose key is absent is null.
[[nodiscard]] Result<const JsonValue*> find_argument(const InvokePayload& payload,
                                                     std::string_view command, std::string_view key,
                                                     bool optional);

}  // namespace detail

// Takes the argument `key` and reads it with Codec. The failure's code is the "invalid args ..."
// text.
template <class Codec>
[[nodiscard]] Result<typename Codec::value_type> take_argument(const InvokePayload& payload,
                                                               std::string_view command,
                                                               std::string_view key) {
  auto value = detail::find_argument(payload, command, key, detail::IsOptionalCodec<Codec>::value);
  if (!value) return fail(invalid_args_text(key, command, value.error().code));
  auto decoded = Codec::from_value(**value);
  if (!decoded) return fail(invalid_args_text(key, command, decoded.error().message));
  return std::move(*decoded);
}

// Takes the argument `key` as a record: an object by the object form, an array by the array form.
template <JsonRecordType Record>
[[nodiscard]] Result<Record> take_record_argument(const InvokePayload& payload,
                                                  std::string_view command, std::string_view key) {
  return take_argument<RecordCodec<Record>>(payload, command, key);
}

}  // namespace wendle::base
