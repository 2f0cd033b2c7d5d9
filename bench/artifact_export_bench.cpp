// Saves a 64 MiB document from the stand-in engine to a file, with the shell's export
// (export_artifact_to_file) and with a plain grpc++ generated-stub client that writes each piece
// to a temporary file, syncs it and renames it over the target, and prints
//   RATIO artifact_export <stub time / our time>
// Both read from the same engine, each on its own connection, warmed up by one unmeasured save.
// A save ends in a sync to storage and the machine may be shared, so a single timing says little:
// each round runs the two back to back, taking turns going first, and the ratio printed is the
// median of the rounds' ratios (two saves of one round see much the same machine).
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
#include "paired_rounds.hpp"
#include "stub_artifact_save.hpp"

namespace {

using namespace wendle::bench;

constexpr std::uint64_t kDocumentBytes = 64ull * 1024 * 1024;
constexpr int kRounds = 11;

// The plain client: the bytes saved, or 0 on any failure.
std::uint64_t save_peer(const ArtifactBenchEngine& engine, const std::filesystem::path& target) {
  grpc::ClientContext context;
  auto reader = engine.read_with_stub(context);
  return save_with_stub(*reader, target);
}

// The shell's export: the bytes saved, or the failure's code.
std::expected<std::uint64_t, std::string> save_ours(ArtifactBenchEngine& engine) {
  auto saved = sidecar::export_artifact_to_file(engine.state, engine.setup,
                                                engine.session.session_id, engine.dir / "ours.pdf");
  if (!saved) return std::unexpected(saved.error().code);
  return *saved;
}

}  // namespace

int main() {
  ArtifactBenchEngine engine{kDocumentBytes};
  if (auto failed = engine.open()) {
    std::fprintf(stderr, "artifact_export_bench: %s\n", failed->c_str());
    return 1;
  }
  return run_paired_rounds({
      .name = "artifact_export",
      .work = "64 MiB",
      .our_label = "ours",
      .rounds = kRounds,
      .peer =
          [&](std::string& failure) {
            const bool whole = save_peer(engine, engine.dir / "peer.pdf") == kDocumentBytes;
            if (!whole) failure = "the grpc++ stub client's save failed";
            return whole;
          },
      .ours =
          [&](std::string& failure) {
            auto saved = save_ours(engine);
            if (!saved) failure = saved.error();
            return saved && *saved == kDocumentBytes;
          },
  });
}
