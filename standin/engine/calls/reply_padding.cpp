/*
 * Pads a message with one unknown field, working out the payload length from the bytes that are
 * still missing.
 */
#include "standin/engine/calls/reply_padding.hpp"

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/unknown_field_set.h>
#include <google/protobuf/wire_format_lite.h>

#include <string>

namespace wendle::standin {

bool pad_to_size(google::protobuf::Message& message, std::uint64_t size) {
  using google::protobuf::internal::WireFormatLite;
  using google::protobuf::io::CodedOutputStream;
  constexpr int kField = 536870911;
  std::uint64_t current = message.ByteSizeLong();
  if (current == size) return true;
  if (current > size) return false;
  std::uint64_t room = size - current;
  std::uint64_t tag_size = CodedOutputStream::VarintSize32(
      WireFormatLite::MakeTag(kField, WireFormatLite::WIRETYPE_LENGTH_DELIMITED));
  // The field is tag, length varint and payload; try each width of the length varint.
  for (std::uint64_t width = 1; width <= 10; ++width) {
    // Wider length varints need still more room, so no later width can fit either.
    if (room < tag_size + width) break;
    std::uint64_t payload = room - tag_size - width;
    // The tag takes five bytes. With 135 bytes of room, width 1 leaves a payload of 129, whose
    // length needs two bytes, so it is skipped; width 2 leaves 128, which fits.
    if (CodedOutputStream::VarintSize64(payload) != width) continue;
    message.GetReflection()->MutableUnknownFields(&message)->AddLengthDelimited(
        kField, std::string(payload, '\0'));
    return message.ByteSizeLong() == size;
  }
  return false;
}

}  // namespace wendle::standin
