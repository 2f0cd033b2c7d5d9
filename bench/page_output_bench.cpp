// Writes a split of eight prepared outputs (8 MiB each, 64 MiB in all) from the stand-in engine
// into files, with the shell's page output (prepare, fetch every output through the request
// router, check, write each through a temporary file that is synced and published without
// replacing) and with a plain grpc++ generated-stub client that reads the same eight outputs and
// writes each to a temporary file, syncs it and renames it into place; and prints
//   RATIO page_output_split <stub time / our time>
// As in artifact_export_bench, each round runs the two back to back, taking turns going first,
// and the ratio printed is the median of the rounds' ratios.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "artifact_bench_engine.hpp"
#include "commands/editor/page_output_delivery.hpp"
#include "kelvor/sidecar/v2/resources.grpc.pb.h"
#include "paired_rounds.hpp"
#include "platform/fd_io.hpp"
#include "platform/unique_fd.hpp"

namespace {

using namespace wendle::bench;
namespace commands = wendle::commands;

constexpr int kOutputs = 8;
constexpr std::uint64_t kOutputBytes = 8ull * 1024 * 1024;
constexpr std::uint64_t kTotalBytes = kOutputs * kOutputBytes;
constexpr int kRounds = 7;

std::string output_id(int index) { return "output-" + std::to_string(index + 1); }

// The engine answers every prepare with the same eight outputs and serves each as 8 MiB.
std::string split_script() {
  nlohmann::json outputs = nlohmann::json::array();
  for (int i = 0; i < kOutputs; ++i) {
    outputs.push_back({{"outputId", output_id(i)},
                       {"startPage", i + 1},
                       {"endPage", i + 1},
                       {"pageCount", 1},
                       {"fileSize", std::to_string(kOutputBytes)}});
  }
  const nlohmann::json reply{
      {"operation", "split"}, {"verificationStatus", "pass"}, {"outputs", outputs}};
  return R"(, "/kelvor.sidecar.v2.PageService/PrepareOutput": [{"reply": )" + reply.dump() +
         R"(}], "/kelvor.sidecar.v2.ResourceService/ReadResource": [{"resourceBytes": )" +
         std::to_string(kOutputBytes) + "}]";
}

// A new empty folder for one run's files.
std::filesystem::path fresh_folder(const std::filesystem::path& path) {
  std::filesystem::remove_all(path);
  std::filesystem::create_directories(path);
  return path;
}

// The plain client's copy of one output: the bytes written, or 0 on any failure.
std::uint64_t save_one_peer(peer::ResourceService::Stub& stub, const ArtifactBenchEngine& engine,
                            const std::string& id, const std::filesystem::path& target) {
  const std::filesystem::path temp = target.parent_path() / ("." + id + ".tmp");
  wendle::platform::UniqueFd file(
      ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  if (!file) return 0;
  grpc::ClientContext context;
  context.AddMetadata("authorization", engine.client->authorization_value);
  context.AddMetadata("x-sidecar-instance", engine.client->instance_value);
  context.set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(120));
  peer::ResourceRequest request;
  request.mutable_snapshot()->set_session_id(engine.session.session_id);
  request.mutable_snapshot()->set_artifact_revision_id(engine.session.artifact_revision_id);
  request.mutable_page_output()->set_output_id(id);
  auto reader = stub.ReadResource(&context, request);
  peer::ResourceChunk chunk;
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

std::uint64_t save_peer(peer::ResourceService::Stub& stub, const ArtifactBenchEngine& engine) {
  const auto folder = fresh_folder(engine.dir / "peer");
  std::uint64_t total = 0;
  for (int i = 0; i < kOutputs; ++i) {
    const std::string id = output_id(i);
    const std::uint64_t saved = save_one_peer(stub, engine, id, folder / ("doc-" + id + ".pdf"));
    if (saved == 0) return 0;
    total += saved;
  }
  return total;
}

// The shell's page output: the summary's text, or the failure's code.
wendle::base::Result<std::string> save_ours(const ArtifactBenchEngine& engine) {
  const auto folder = fresh_folder(engine.dir / "ours");
  const wendle::types::PageOutputRequest request{.operation = "split", .mode = "every_page"};
  auto summary = commands::run_page_output(
      *engine.client, engine.session.session_id, request,
      {.output_directory = folder.string(), .base_name = std::string("doc")});
  if (!summary) return wendle::base::fail(summary.error());
  return summary->text;
}

}  // namespace

int main() {
  ArtifactBenchEngine engine{1024, split_script()};
  if (auto failed = engine.open()) {
    std::fprintf(stderr, "page_output_bench: %s\n", failed->c_str());
    return 1;
  }
  auto stub = peer::ResourceService::NewStub(engine.stub_channel());
  const std::string expected =
      R"({"outputCount":8,"totalPageCount":8,"totalFileSize":)" + std::to_string(kTotalBytes) + "}";
  return run_paired_rounds({
      .name = "page_output_split",
      .work = "8 x 8 MiB",
      .our_label = "ours",
      .rounds = kRounds,
      .peer =
          [&](std::string& failure) {
            const bool whole = save_peer(*stub, engine) == kTotalBytes;
            if (!whole) failure = "the grpc++ stub client's copy failed";
            return whole;
          },
      .ours =
          [&](std::string& failure) {
            auto saved = save_ours(engine);
            if (!saved) failure = saved.error().code;
            if (saved && *saved != expected) failure = "unexpected summary " + *saved;
            return saved && *saved == expected;
          },
  });
}
