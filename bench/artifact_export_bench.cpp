// Saves a 64 MiB document from the stand-in engine to a file, once with the shell's export
// (export_artifact_to_file) and once with a plain grpc++ generated-stub client that writes each
// piece to a temporary file, syncs it and renames it over the target, and prints
//   RATIO artifact_export <stub time / our time>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "artifact_bench_engine.hpp"
#include "editor/sidecar/export_artifact_to_file.hpp"
#include "platform/fd_io.hpp"
#include "platform/unique_fd.hpp"

namespace {

using namespace wendle::bench;

constexpr std::uint64_t kDocumentBytes = 64ull * 1024 * 1024;
constexpr int kRounds = 9;

// The plain client: the bytes saved, or 0 on any failure.
std::uint64_t save_peer(const ArtifactBenchEngine& engine, const std::filesystem::path& target) {
  const std::filesystem::path temp = target.parent_path() / ".peer-export.tmp";
  wendle::platform::UniqueFd file(
      ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  if (!file) return 0;
  grpc::ClientContext context;
  auto reader = engine.read_with_stub(context);
  peer::ArtifactChunk chunk;
  std::uint64_t bytes = 0;
  bool written = true;
  while (reader->Read(&chunk)) {
    if (!chunk.has_data()) continue;
    written =
        written && wendle::platform::write_all(file.get(), chunk.data().content()).has_value();
    bytes += chunk.data().content().size();
  }
  const bool complete = reader->Finish().ok() && written && ::fsync(file.get()) == 0;
  file.reset();
  if (!complete || std::rename(temp.c_str(), target.c_str()) != 0) {
    std::filesystem::remove(temp);
    return 0;
  }
  return bytes;
}

}  // namespace

int main() {
  ArtifactBenchEngine engine{kDocumentBytes};
  if (auto failed = engine.open()) {
    std::fprintf(stderr, "artifact_export_bench: %s\n", failed->c_str());
    return 1;
  }
  double best_ours = 1e9;
  double best_peer = 1e9;
  bool complete = true;
  std::string failure;
  for (int round = 0; round < kRounds; ++round) {
    auto start = Clock::now();
    complete &= save_peer(engine, engine.dir / "peer.pdf") == kDocumentBytes;
    best_peer = std::min(best_peer, seconds_since(start));
    start = Clock::now();
    auto saved = sidecar::export_artifact_to_file(
        engine.state, engine.setup, engine.session.session_id, engine.dir / "ours.pdf");
    if (!saved) failure = saved.error().code;
    complete &= saved && *saved == kDocumentBytes;
    best_ours = std::min(best_ours, seconds_since(start));
  }
  if (!complete) {
    std::fprintf(stderr, "artifact_export_bench: a save did not write the whole document%s%s\n",
                 failure.empty() ? "" : ": ", failure.c_str());
    return 1;
  }
  std::printf("artifact_export: 64 MiB, grpc++ stub %.3f s, ours %.3f s (best of %d)\n", best_peer,
              best_ours, kRounds);
  std::printf("RATIO artifact_export %.2f\n", best_peer / best_ours);
  return 0;
}
