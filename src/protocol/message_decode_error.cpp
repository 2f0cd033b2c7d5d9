/*
 * Turns a failed decode into text: text() puts a fixed prefix and the error path in front of what
 * description() builds from the kind and the data stored with it.
 */
#include "protocol/message_decode_error.hpp"

namespace wendle::protocol {

std::string MessageDecodeError::description() const {
  switch (kind_) {
    case DecodeErrorKind::invalid_varint:
      return "invalid varint";
    case DecodeErrorKind::recursion_limit:
      return "recursion limit reached";
    case DecodeErrorKind::invalid_wire_type_value:
      return "invalid wire type value: " + std::to_string(value_);
    case DecodeErrorKind::invalid_key:
      return "invalid key value: " + std::to_string(value_);
    case DecodeErrorKind::invalid_tag:
      return "invalid tag value: 0";
    case DecodeErrorKind::wrong_wire_type:
      return "invalid wire type: " + std::string{wire_type_name(actual_)} + " (expected " +
             std::string{wire_type_name(expected_)} + ")";
    case DecodeErrorKind::buffer_underflow:
      return "buffer underflow";
    case DecodeErrorKind::delimited_length_exceeded:
      return "delimited length exceeded";
    case DecodeErrorKind::unexpected_end_group:
      return "unexpected end group tag";
    case DecodeErrorKind::invalid_string:
      return "invalid string value: data is not UTF-8 encoded";
  }
  // Reached only if kind_ holds no named enumerator, as the switch has a case for each.
  return "unknown decode error";
}

std::string MessageDecodeError::text() const {
  std::string text = "failed to decode Protobuf message: ";
  // Entries print in stored order, innermost first: a path of {A, b} then {C, d} gives "A.b: C.d:
  // " before the kind's text.
  for (const auto& entry : path_) {
    text += entry.type_name;
    text += '.';
    text += entry.field_name;
    text += ": ";
  }
  text += description();
  return text;
}

}  // namespace wendle::protocol
