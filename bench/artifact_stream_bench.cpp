// Streams a 64 MiB document through ReadArtifact from the stand-in engine, once with the shell's
// own call runner and once with a plain grpc++ generated-stub client on the same engine, and
// prints
//   RATIO artifact_stream <stub time / our time>
#include <grpcpp/grpcpp.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/worker_pool.hpp"
#include "editor/grpc/call_runner.hpp"
#include "editor/sidecar/ensure_sidecar_client.hpp"
#include "editor/sidecar/prepare_sidecar_call.hpp"
#include "kelvor/sidecar/v2/sessions.grpc.pb.h"
#include "protocol/messages/methods.hpp"

namespace {

namespace sidecar = wendle::editor::sidecar;
namespace ours = wendle::protocol::v2;
namespace peer = kelvor::sidecar::v2;
using Clock = std::chrono::steady_clock;

constexpr std::uint64_t kDocumentBytes = 64ull * 1024 * 1024;
constexpr int kRounds = 5;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Our runner: the bytes read, or 0 on any failure.
std::uint64_t read_ours(const sidecar::SidecarClient& client, const ours::SessionSummary& session) {
  ours::ReadArtifactRequest request;
  request.snapshot = ours::SnapshotRef{session.session_id, session.artifact_revision_id};
  auto call = sidecar::prepare_sidecar_call(client, request, std::chrono::seconds(120));
  if (!call) return 0;
  auto stream =
      wendle::editor::calls::call_server_streaming<ours::rpc::ArtifactService::ReadArtifact>(
          client.channel, *call);
  if (!stream) return 0;
  std::uint64_t bytes = 0;
  for (;;) {
    auto next = stream->next();
    if (!next) return 0;
    if (!*next) return bytes;
    if (const auto* data = std::get_if<ours::ArtifactChunk::Part::data>(&(*next)->part))
      bytes += data->content.size();
  }
}

std::uint64_t read_peer(const sidecar::SidecarClient& client, peer::ArtifactService::Stub& stub,
                        const ours::SessionSummary& session) {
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
  while (reader->Read(&chunk)) {
    if (chunk.has_data()) bytes += chunk.data().content().size();
  }
  return reader->Finish().ok() ? bytes : 0;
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
      std::fprintf(stderr, "artifact_stream_bench: %s\n", client.error().code.c_str());
    } else {
      ours::OpenSessionRequest open;
      open.request_id = "bench-open";
      open.authorized_pdf_path = (dir / "doc.pdf").string();
      auto call = sidecar::prepare_sidecar_call(*client, open, std::chrono::seconds(30));
      auto session = wendle::editor::calls::call_unary<ours::rpc::SessionService::OpenSession>(
          client->channel, *call);
      if (!session) {
        std::fprintf(stderr, "artifact_stream_bench: open failed: %s\n",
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
        for (int round = 0; round < kRounds; ++round) {
          auto start = Clock::now();
          complete &= read_peer(*client, *stub, *session) == kDocumentBytes;
          best_peer = std::min(best_peer, seconds_since(start));
          start = Clock::now();
          complete &= read_ours(*client, *session) == kDocumentBytes;
          best_ours = std::min(best_ours, seconds_since(start));
        }
        if (!complete) {
          std::fprintf(stderr, "artifact_stream_bench: a read did not return the whole document\n");
        } else {
          std::printf("artifact_stream: 64 MiB, grpc++ stub %.3f s, ours %.3f s (best of %d)\n",
                      best_peer, best_ours, kRounds);
          std::printf("RATIO artifact_stream %.2f\n", best_peer / best_ours);
          exit_code = 0;
        }
      }
    }
  }
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  return exit_code;
}
