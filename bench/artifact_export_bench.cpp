// Saves a 64 MiB document from the stand-in engine to a file, once with the shell's export
// (export_artifact_to_file) and once with a plain grpc++ generated-stub client that writes each
// piece to a temporary file, syncs it and renames it over the target, and prints
//   RATIO artifact_export <stub time / our time>
#include <fcntl.h>
#include <grpcpp/grpcpp.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/worker_pool.hpp"
#include "editor/grpc/call_runner.hpp"
#include "editor/sidecar/ensure_sidecar_client.hpp"
#include "editor/sidecar/export_artifact_to_file.hpp"
#include "editor/sidecar/prepare_sidecar_call.hpp"
#include "kelvor/sidecar/v2/sessions.grpc.pb.h"
#include "platform/fd_io.hpp"
#include "platform/unique_fd.hpp"
#include "protocol/messages/methods.hpp"

namespace {

namespace sidecar = wendle::editor::sidecar;
namespace ours = wendle::protocol::v2;
namespace peer = kelvor::sidecar::v2;
using Clock = std::chrono::steady_clock;

constexpr std::uint64_t kDocumentBytes = 64ull * 1024 * 1024;
constexpr int kRounds = 9;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The plain client: the bytes saved, or 0 on any failure.
std::uint64_t save_peer(const sidecar::SidecarClient& client, peer::ArtifactService::Stub& stub,
                        const ours::SessionSummary& session, const std::filesystem::path& target) {
  const std::filesystem::path temp = target.parent_path() / ".peer-export.tmp";
  wendle::platform::UniqueFd file(
      ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  if (!file) return 0;
  grpc::ClientContext context;
  context.AddMetadata("authorization", client.authorization_value);
  context.AddMetadata("x-sidecar-instance", client.instance_value);
  context.set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(120));
  peer::ReadArtifactRequest request;
  request.mutable_snapshot()->set_session_id(session.session_id);
  request.mutable_snapshot()->set_artifact_revision_id(session.artifact_revision_id);
  auto reader = stub.ReadArtifact(&context, request);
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
  std::string pattern = (std::filesystem::temp_directory_path() / "wendle-bench-XXXXXX").string();
  const std::filesystem::path dir = ::mkdtemp(pattern.data());
  std::ofstream(dir / "script.json")
      << R"({"methods": {"/kelvor.sidecar.v2.SessionService/OpenSession": [{"documentBytes": )"
      << kDocumentBytes << "}]}}";
  std::ofstream(dir / "doc.pdf") << "%PDF-1.7\n";

  int exit_code = 1;
  {
    wendle::base::WorkerPool pool;
    sidecar::SidecarManagerState state;
    sidecar::SidecarStartSetup setup;
    using PathResult = wendle::base::Result<std::filesystem::path>;
    setup.locate_binary = [] { return PathResult{WENDLE_KELVOR_SERVICE}; };
    setup.font_dir = [&] { return PathResult{dir / "fonts"}; };
    setup.image_dir = [&] { return PathResult{dir / "images"}; };
    setup.start_options.extra_environment = {
        {"KELVOR_STANDIN_SCRIPT", (dir / "script.json").string()}};
    setup.shutting_down = [] { return false; };
    setup.blocking_pool = &pool;
    auto client = sidecar::ensure_sidecar_client(state, setup);
    if (!client) {
      std::fprintf(stderr, "artifact_export_bench: %s\n", client.error().code.c_str());
    } else {
      ours::OpenSessionRequest open;
      open.request_id = "bench-open";
      open.authorized_pdf_path = (dir / "doc.pdf").string();
      auto call = sidecar::prepare_sidecar_call(*client, open, std::chrono::seconds(30));
      auto session = wendle::editor::calls::call_unary<ours::rpc::SessionService::OpenSession>(
          client->channel, *call);
      if (!session) {
        std::fprintf(stderr, "artifact_export_bench: open failed: %s\n",
                     session.error().message.c_str());
      } else {
        // The peer gets a channel of its own with the same limit, as a plain client would.
        grpc::ChannelArguments arguments;
        arguments.SetMaxReceiveMessageSize(4 * 1024 * 1024);
        auto stub = peer::ArtifactService::NewStub(
            grpc::CreateCustomChannel("127.0.0.1:" + std::to_string(client->handshake.port),
                                      grpc::InsecureChannelCredentials(), arguments));
        double best_ours = 1e9;
        double best_peer = 1e9;
        bool complete = true;
        std::string failure;
        for (int round = 0; round < kRounds; ++round) {
          auto start = Clock::now();
          complete &= save_peer(*client, *stub, *session, dir / "peer.pdf") == kDocumentBytes;
          best_peer = std::min(best_peer, seconds_since(start));
          start = Clock::now();
          auto saved =
              sidecar::export_artifact_to_file(state, setup, session->session_id, dir / "ours.pdf");
          if (!saved) failure = saved.error().code;
          complete &= saved && *saved == kDocumentBytes;
          best_ours = std::min(best_ours, seconds_since(start));
        }
        if (!complete) {
          std::fprintf(stderr,
                       "artifact_export_bench: a save did not write the whole document%s%s\n",
                       failure.empty() ? "" : ": ", failure.c_str());
        } else {
          std::printf("artifact_export: 64 MiB, grpc++ stub %.3f s, ours %.3f s (best of %d)\n",
                      best_peer, best_ours, kRounds);
          std::printf("RATIO artifact_export %.2f\n", best_peer / best_ours);
          exit_code = 0;
        }
      }
    }
  }
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  return exit_code;
}
