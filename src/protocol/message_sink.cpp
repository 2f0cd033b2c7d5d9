/*
 * Grows the borrowed vector and returns its new tail, a view that later growth can invalidate.
 */
#include "protocol/message_sink.hpp"

namespace wendle::protocol {

std::span<std::uint8_t> ByteVectorSink::extend(std::size_t count) {
  const std::size_t start = bytes_.size();
  bytes_.resize(start + count);
  return {bytes_.data() + start, count};
}

}  // namespace wendle::protocol
