#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace wendle::protocol {

// Where encoding writes: a sink appends bytes and reports the room it has left. The message code
// sizes a message first and then asks for exactly that many bytes at once, so a sink is called
// once per encoded message, never per field. Not thread-safe; one sink serves one encoder.
class MessageSink {
 public:
  virtual ~MessageSink() = default;

  // How many more bytes the sink can take.
  virtual std::size_t remaining() const noexcept = 0;

  // Appends `count` bytes (count <= remaining()) and returns them for the caller to fill
  // completely before the sink is used again.
  virtual std::span<std::uint8_t> extend(std::size_t count) = 0;
};

// A sink that appends to a byte vector it does not own; the vector grows as needed.
class ByteVectorSink final : public MessageSink {
 public:
  explicit ByteVectorSink(std::vector<std::uint8_t>& bytes) noexcept : bytes_{bytes} {}

  std::size_t remaining() const noexcept override { return bytes_.max_size() - bytes_.size(); }
  std::span<std::uint8_t> extend(std::size_t count) override;

 private:
  std::vector<std::uint8_t>& bytes_;
};

}  // namespace wendle::protocol
