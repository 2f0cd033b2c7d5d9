// A byte-stream message as gRPC hands it over: in two slices split in the middle (gRPC hands a
// large message over in several), read as the shell's streams read it.
#pragma once

#include <grpcpp/support/byte_buffer.h>
#include <grpcpp/support/slice.h>

#include <cstdint>
#include <span>

#include "base/result.hpp"
#include "editor/calls/byte_chunk.hpp"

namespace wendle::fuzz {

template <class Chunk>
base::Result<editor::calls::ByteChunk<Chunk>> received_chunk(
    std::span<const std::uint8_t> message) {
  const auto half = message.size() / 2;
  grpc::Slice slices[] = {
      grpc::Slice(message.data(), half),
      grpc::Slice(message.data() + half, message.size() - half),
  };
  const grpc::ByteBuffer buffer(slices, 2);
  auto chunk = editor::calls::ByteChunk<Chunk>::from_buffer(buffer);
  if (!chunk) return base::fail("fuzz_stream_failed");
  return std::move(*chunk);
}

}  // namespace wendle::fuzz
