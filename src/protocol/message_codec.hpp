#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <expected>
#include <span>
#include <vector>

#include "base/result.hpp"
#include "protocol/field_decoding.hpp"
#include "protocol/field_encoding.hpp"
#include "protocol/message_decode_error.hpp"
#include "protocol/message_encode_error.hpp"
#include "protocol/message_reader.hpp"
#include "protocol/message_sink.hpp"

// Whole-message operations, shared by every generated message type M (which supplies
// encoded_size, write_fields_before and read_field).
namespace wendle::protocol::wire {

// Writes exactly `size` bytes, the encoding of `message`, ending at `end`. A size that does not
// match what the message writes is a fault of the message code itself.
template <class M>
void write_sized(const M& message, std::uint8_t* end, std::size_t size) {
  if (message.write_fields_before(end) != end - size) [[unlikely]]
    std::abort();
}

template <class M>
void write_fields(const M& message, MessageSink& sink) {
  const std::size_t size = message.encoded_size();
  const auto bytes = sink.extend(size);
  write_sized(message, bytes.data() + size, size);
}

// One allocation of exactly the encoded size; an empty message allocates nothing.
template <class M>
std::vector<std::uint8_t> encode_to_bytes(const M& message) {
  const std::size_t size = message.encoded_size();
  std::vector<std::uint8_t> bytes;
  if (size != 0) {
    bytes.resize(size);
    write_sized(message, bytes.data() + size, size);
  }
  return bytes;
}

template <class M>
std::expected<void, MessageEncodeError> encode_checked(const M& message, MessageSink& sink) {
  const std::size_t required = message.encoded_size();
  const std::size_t remaining = sink.remaining();
  if (required > remaining) return base::fail(MessageEncodeError{required, remaining});
  const auto bytes = sink.extend(required);
  write_sized(message, bytes.data() + required, required);
  return {};
}

// Decodes all the bytes the reader holds as one message; nothing of a failed decode survives.
template <class M>
std::expected<M, MessageDecodeError> decode(MessageReader& reader) {
  std::expected<M, MessageDecodeError> result;
  if (auto status = read_fields(*result, reader, 0, kRecursionBudget); !status) [[unlikely]]
    result = base::fail(std::move(status.error()));
  return result;
}

template <class M>
std::expected<M, MessageDecodeError> decode(std::span<const std::uint8_t> bytes) {
  MessageReader reader{bytes};
  return decode<M>(reader);
}

// Decodes `bytes` as M and encodes the result: the message as the message code keeps it.
template <class M>
std::expected<std::vector<std::uint8_t>, MessageDecodeError> transcode(
    std::span<const std::uint8_t> bytes) {
  MessageReader reader{bytes};
  auto message = M::decode(reader);
  if (!message) return base::fail(std::move(message.error()));
  return message->encode_to_bytes();
}

}  // namespace wendle::protocol::wire

namespace wendle::protocol::wire {

// A oneof union written on its own into a sink (as its owner would write it).
template <class Union>
void write_branch(const Union& value, MessageSink& sink) {
  const std::size_t size = value.encoded_size();
  const auto bytes = sink.extend(size);
  if (value.write_branch_before(bytes.data() + size) != bytes.data()) [[unlikely]]
    std::abort();
}

}  // namespace wendle::protocol::wire
