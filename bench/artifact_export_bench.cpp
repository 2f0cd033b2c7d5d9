// Saves a 64 MiB document from the stand-in engine to a file, with the shell's export
// (export_artifact_to_file) and with a plain grpc++ generated-stub client that writes each piece
// to a temporary file, syncs it and renames it over the target, and prints
//   RATIO artifact_export <stub time / our time>
// Both read from the same engine, each on its own connection, warmed up by one unmeasured save.
// A save ends in a sync to storage and the machine may be shared, so a single timing says little:
// each round runs the two back to back, taking turns going first, and the ratio printed is the
// median of the rounds' ratios (two saves of one round see much the same machine).
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "artifact_bench_engine.hpp"
#include "editor/sidecar/export_artifact_to_file.hpp"
#include "platform/fd_io.hpp"
#include "platform/unique_fd.hpp"

namespace {

using namespace wendle::bench;

constexpr std::uint64_t kDocumentBytes = 64ull * 1024 * 1024;
constexpr int kRounds = 11;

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

// The shell's export: the bytes saved, or the failure's code.
std::expected<std::uint64_t, std::string> save_ours(ArtifactBenchEngine& engine) {
  auto saved = sidecar::export_artifact_to_file(engine.state, engine.setup,
                                                engine.session.session_id, engine.dir / "ours.pdf");
  if (!saved) return std::unexpected(saved.error().code);
  return *saved;
}

struct Round {
  double peer_seconds = 0;
  double our_seconds = 0;
};

// One save of each, in the order given; none when either did not write the whole document
// (the reason in `failure`).
std::optional<Round> run_round(ArtifactBenchEngine& engine, bool peer_first, std::string& failure) {
  Round round;
  auto run_peer = [&] {
    const auto start = Clock::now();
    const bool whole = save_peer(engine, engine.dir / "peer.pdf") == kDocumentBytes;
    round.peer_seconds = seconds_since(start);
    if (!whole) failure = "the grpc++ stub client's save failed";
    return whole;
  };
  auto run_ours = [&] {
    const auto start = Clock::now();
    auto saved = save_ours(engine);
    round.our_seconds = seconds_since(start);
    if (!saved) failure = saved.error();
    return saved && *saved == kDocumentBytes;
  };
  const bool whole = peer_first ? run_peer() && run_ours() : run_ours() && run_peer();
  if (!whole) return std::nullopt;
  return round;
}

double median(std::vector<double> values) {
  std::ranges::sort(values);
  return values[values.size() / 2];
}

}  // namespace

int main() {
  ArtifactBenchEngine engine{kDocumentBytes};
  if (auto failed = engine.open()) {
    std::fprintf(stderr, "artifact_export_bench: %s\n", failed->c_str());
    return 1;
  }
  std::string failure;
  bool complete = run_round(engine, true, failure).has_value();
  std::vector<double> peer_seconds;
  std::vector<double> our_seconds;
  std::vector<double> ratios;
  for (int i = 0; complete && i < kRounds; ++i) {
    auto round = run_round(engine, i % 2 == 1, failure);
    complete = round.has_value();
    if (!complete) break;
    peer_seconds.push_back(round->peer_seconds);
    our_seconds.push_back(round->our_seconds);
    ratios.push_back(round->peer_seconds / round->our_seconds);
  }
  if (!complete) {
    std::fprintf(stderr, "artifact_export_bench: a save did not write the whole document: %s\n",
                 failure.c_str());
    return 1;
  }
  std::printf(
      "artifact_export: 64 MiB, %d rounds, median (range): grpc++ stub %.3f s (%.3f-%.3f), ours "
      "%.3f s (%.3f-%.3f), ratio %.2f (%.2f-%.2f)\n",
      kRounds, median(peer_seconds), std::ranges::min(peer_seconds), std::ranges::max(peer_seconds),
      median(our_seconds), std::ranges::min(our_seconds), std::ranges::max(our_seconds),
      median(ratios), std::ranges::min(ratios), std::ranges::max(ratios));
  std::printf("RATIO artifact_export %.2f\n", median(ratios));
  return 0;
}
