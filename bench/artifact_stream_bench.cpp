// Streams a 64 MiB document through ReadArtifact from the stand-in engine, once with the shell's
// own call runner and once with a plain grpc++ generated-stub client on the same engine, and
// prints
//   RATIO artifact_stream <stub time / our time>
// Each side reads the stream as its own code reads it: ours as the byte chunks the shell's readers
// take (a piece's bytes left in the received slices), the stub as its generated message (each
// piece parsed into a string).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "artifact_bench_engine.hpp"
#include "editor/calls/stream_calls.hpp"

namespace {

using namespace wendle::bench;

constexpr std::uint64_t kDocumentBytes = 64ull * 1024 * 1024;
constexpr int kRounds = 5;

// Our runner: the bytes read, or 0 on any failure.
std::uint64_t read_ours(const sidecar::SidecarClient& client, const ours::SessionSummary& session) {
  ours::ReadArtifactRequest request;
  request.snapshot = ours::SnapshotRef{session.session_id, session.artifact_revision_id};
  auto call = sidecar::prepare_sidecar_call(client, request, std::chrono::seconds(120));
  if (!call) return 0;
  auto stream = wendle::editor::calls::read_artifact(client.channel, *call);
  if (!stream) return 0;
  std::uint64_t bytes = 0;
  for (;;) {
    auto next = stream->next();
    if (!next) return 0;
    if (!*next) return bytes;
    using Chunk = wendle::editor::calls::ByteChunk<ours::ArtifactChunk>;
    if (const auto* data = std::get_if<Chunk::kData>(&(*next)->part)) bytes += data->content.size();
  }
}

std::uint64_t read_peer(const ArtifactBenchEngine& engine) {
  grpc::ClientContext context;
  auto reader = engine.read_with_stub(context);
  peer::ArtifactChunk chunk;
  std::uint64_t bytes = 0;
  while (reader->Read(&chunk)) {
    if (chunk.has_data()) bytes += chunk.data().content().size();
  }
  return reader->Finish().ok() ? bytes : 0;
}

}  // namespace

int main() {
  ArtifactBenchEngine engine{kDocumentBytes};
  if (auto failed = engine.open()) {
    std::fprintf(stderr, "artifact_stream_bench: %s\n", failed->c_str());
    return 1;
  }
  double best_ours = 1e9;
  double best_peer = 1e9;
  bool complete = true;
  for (int round = 0; round < kRounds; ++round) {
    auto start = Clock::now();
    complete &= read_peer(engine) == kDocumentBytes;
    best_peer = std::min(best_peer, seconds_since(start));
    start = Clock::now();
    complete &= read_ours(*engine.client, engine.session) == kDocumentBytes;
    best_ours = std::min(best_ours, seconds_since(start));
  }
  if (!complete) {
    std::fprintf(stderr, "artifact_stream_bench: a read did not return the whole document\n");
    return 1;
  }
  std::printf("artifact_stream: 64 MiB, grpc++ stub %.3f s, ours %.3f s (best of %d)\n", best_peer,
              best_ours, kRounds);
  std::printf("RATIO artifact_stream %.2f\n", best_peer / best_ours);
  return 0;
}
