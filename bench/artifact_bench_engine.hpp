// What the two artifact benchmarks share: a stand-in engine started the way the shell starts it,
// holding one open session of a generated document, and the plain grpc++ client's stub on a
// channel of its own with the same receive limit, as a plain client would have.
#pragma once

#include <grpcpp/grpcpp.h>
#include <stdlib.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "base/worker_pool.hpp"
#include "editor/calls/call_runner.hpp"
#include "editor/sidecar/ensure_sidecar_client.hpp"
#include "editor/sidecar/prepare_sidecar_call.hpp"
#include "kelvor/sidecar/v2/sessions.grpc.pb.h"
#include "protocol/messages/methods.hpp"
#include "tests/support/build_paths.hpp"

namespace wendle::bench {

namespace sidecar = editor::sidecar;
namespace ours = protocol::v2;
namespace peer = kelvor::sidecar::v2;
using Clock = std::chrono::steady_clock;

inline double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// A fresh temporary folder, removed with everything in it.
struct BenchFolder {
  BenchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "wendle-bench-XXXXXX").string();
    path = ::mkdtemp(pattern.data());
  }
  BenchFolder(const BenchFolder&) = delete;
  BenchFolder& operator=(const BenchFolder&) = delete;
  ~BenchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  std::filesystem::path path;
};

class ArtifactBenchEngine {
 public:
  // `more_methods`: further members of the script's "methods" object, each after a comma.
  explicit ArtifactBenchEngine(std::uint64_t document_bytes, const std::string& more_methods = {}) {
    std::ofstream(dir / "script.json")
        << R"({"methods": {"/kelvor.sidecar.v2.SessionService/OpenSession": [{"documentBytes": )"
        << document_bytes << "}]" << more_methods << "}}";
    std::ofstream(dir / "doc.pdf") << "%PDF-1.7\n";
    using PathResult = base::Result<std::filesystem::path>;
    setup.locate_binary = [] { return PathResult{wendle::build_paths::kelvor_service()}; };
    setup.font_dir = [this] { return PathResult{dir / "fonts"}; };
    setup.image_dir = [this] { return PathResult{dir / "images"}; };
    setup.start_options.extra_environment = {
        {"KELVOR_STANDIN_SCRIPT", (dir / "script.json").string()}};
    setup.shutting_down = [] { return false; };
    setup.blocking_pool = &pool_;
  }
  ArtifactBenchEngine(const ArtifactBenchEngine&) = delete;
  ArtifactBenchEngine& operator=(const ArtifactBenchEngine&) = delete;

  // Starts the engine and opens the document; the failure's text, or none.
  std::optional<std::string> open() {
    auto started = sidecar::ensure_sidecar_client(state, setup);
    if (!started) return started.error().code;
    client = std::move(*started);
    ours::OpenSessionRequest request;
    request.request_id = "bench-open";
    request.authorized_pdf_path = (dir / "doc.pdf").string();
    auto call = sidecar::prepare_sidecar_call(*client, request, std::chrono::seconds(30));
    auto opened =
        editor::calls::call_unary<ours::rpc::SessionService::OpenSession>(client->channel, *call);
    if (!opened) return "open failed: " + opened.error().message;
    session = std::move(*opened);
    stub = peer::ArtifactService::NewStub(stub_channel());
    return std::nullopt;
  }

  // A connection of its own to the engine for a plain generated-stub client, with the shell's
  // receive limit.
  std::shared_ptr<grpc::Channel> stub_channel() const {
    grpc::ChannelArguments arguments;
    arguments.SetMaxReceiveMessageSize(4 * 1024 * 1024);
    return grpc::CreateCustomChannel("127.0.0.1:" + std::to_string(client->handshake.port),
                                     grpc::InsecureChannelCredentials(), arguments);
  }

  // The plain client's call of the session's artifact, with the shell's identity entries.
  std::unique_ptr<grpc::ClientReader<peer::ArtifactChunk>> read_with_stub(
      grpc::ClientContext& context) const {
    context.AddMetadata("authorization", client->authorization_value);
    context.AddMetadata("x-sidecar-instance", client->instance_value);
    context.set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(120));
    peer::ReadArtifactRequest request;
    request.mutable_snapshot()->set_session_id(session.session_id);
    request.mutable_snapshot()->set_artifact_revision_id(session.artifact_revision_id);
    return stub->ReadArtifact(&context, request);
  }

  // Declared in this order so that the engine stops before the pool and the folder go.
 private:
  BenchFolder folder_;
  base::WorkerPool pool_;

 public:
  const std::filesystem::path& dir = folder_.path;
  sidecar::SidecarManagerState state;
  sidecar::SidecarStartSetup setup;
  std::optional<sidecar::SidecarClient> client;
  ours::SessionSummary session;
  std::unique_ptr<peer::ArtifactService::Stub> stub;
};

}  // namespace wendle::bench
