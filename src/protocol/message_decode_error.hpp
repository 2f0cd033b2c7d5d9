#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/wire_type.hpp"

namespace wendle::protocol {

// What went wrong in a decode; each kind has one fixed text (see text()).
enum class DecodeErrorKind : std::uint8_t {
  invalid_varint,             // "invalid varint"
  recursion_limit,            // "recursion limit reached"
  invalid_wire_type_value,    // "invalid wire type value: " + the value
  invalid_key,                // "invalid key value: " + the key
  invalid_tag,                // "invalid tag value: 0"
  wrong_wire_type,            // "invalid wire type: " + actual + " (expected " + expected + ")"
  buffer_underflow,           // "buffer underflow"
  delimited_length_exceeded,  // "delimited length exceeded"
  unexpected_end_group,       // "unexpected end group tag"
  invalid_string,             // "invalid string value: data is not UTF-8 encoded"
};

// One step of an error path: the message (its type name, upper camel case) and the field (or
// oneof) whose reading failed. Both point at static texts of the message code.
struct PathEntry {
  std::string_view type_name;
  std::string_view field_name;

  bool operator==(const PathEntry&) const = default;
};

// A failed decode: the kind, the data its text needs, and the path of (type, field) pairs,
// innermost first. Created only on failure; the path grows as the error passes outward.
class MessageDecodeError {
 public:
  static MessageDecodeError of(DecodeErrorKind kind) noexcept {
    return MessageDecodeError{kind, 0};
  }
  static MessageDecodeError invalid_wire_type_value(std::uint64_t value) noexcept {
    return MessageDecodeError{DecodeErrorKind::invalid_wire_type_value, value};
  }
  static MessageDecodeError invalid_key(std::uint64_t key) noexcept {
    return MessageDecodeError{DecodeErrorKind::invalid_key, key};
  }
  static MessageDecodeError wrong_wire_type(WireType actual, WireType expected) noexcept {
    MessageDecodeError error{DecodeErrorKind::wrong_wire_type, 0};
    error.actual_ = actual;
    error.expected_ = expected;
    return error;
  }

  DecodeErrorKind kind() const noexcept { return kind_; }
  // The wire type value or key of the kinds that carry one.
  std::uint64_t value() const noexcept { return value_; }
  WireType actual_wire_type() const noexcept { return actual_; }
  WireType expected_wire_type() const noexcept { return expected_; }
  const std::vector<PathEntry>& path() const noexcept { return path_; }

  // Appends the step of the message that the error is leaving.
  void push_path(const PathEntry& entry) { path_.push_back(entry); }

  // "failed to decode Protobuf message: " + "Type.field: " per path entry + the kind's text.
  std::string text() const;
  // The kind's text alone.
  std::string description() const;

  bool operator==(const MessageDecodeError&) const = default;

 private:
  MessageDecodeError(DecodeErrorKind kind, std::uint64_t value) noexcept
      : kind_{kind}, value_{value} {}

  DecodeErrorKind kind_;
  WireType actual_ = WireType::varint;
  WireType expected_ = WireType::varint;
  std::uint64_t value_;
  std::vector<PathEntry> path_;
};

// The result of every decode step: nothing, or the error that ends the decode.
using DecodeStatus = std::expected<void, MessageDecodeError>;

}  // namespace wendle::protocol
