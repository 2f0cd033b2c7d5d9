// The checks of the sidecar's byte streams (ReadResource and ReadArtifact). The first byte picks
// the stream kind and the request (a range of at most 1024 bytes, or the whole object); the rest
// is the stream: messages, each a 16-bit little-endian length and that many bytes of the chunk's
// encoding, received as gRPC hands it over (received_chunk.hpp). A message that does not decode
// ends the stream as a failed read would.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "base/byte_budget.hpp"
#include "base/result.hpp"
#include "editor/calls/byte_chunk.hpp"
#include "editor/sidecar/byte_stream_collector.hpp"
#include "fuzz_input.hpp"
#include "protocol/messages/all.hpp"
#include "received_chunk.hpp"

namespace {

using namespace wendle;
namespace v2 = protocol::v2;
using editor::sidecar::ByteStreamIdentity;
using editor::sidecar::ChunkSource;

template <class Chunk>
ChunkSource<Chunk> chunks_of(std::span<const std::uint8_t>& stream) {
  return [&stream]() -> base::Result<std::optional<editor::calls::ByteChunk<Chunk>>> {
    const auto message = fuzz::take_message(stream);
    if (!message) return std::nullopt;
    return fuzz::received_chunk<Chunk>(*message);
  };
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::span<const std::uint8_t> stream{data, size};
  if (stream.empty()) return 0;
  const auto choice = fuzz::take_choice(stream, 4);
  ByteStreamIdentity identity;
  identity.snapshot = v2::SnapshotRef{};
  identity.snapshot->session_id = "s1";
  identity.snapshot->artifact_revision_id = "r1";
  if (choice & 1) identity.length_limit = 1024;
  // A budget far below what a stream may announce, so that an announced length is never taken on
  // trust.
  auto budget = std::make_shared<base::ByteBudget>(1 << 20);
  auto bytes = (choice & 2) ? editor::sidecar::check_byte_chunks(
                                  chunks_of<v2::ArtifactChunk>(stream), identity, budget)
                            : editor::sidecar::check_byte_chunks(
                                  chunks_of<v2::ResourceChunk>(stream), identity, budget);
  if (budget->available() != budget->capacity()) __builtin_trap();
  if (bytes && bytes->empty()) __builtin_trap();
  return 0;
}
