// Saves a 64 MiB document with the command `editor_save_pdf_as` (a signed-in user's save through
// the whole application: account check, export, usage event) and with a plain grpc++
// generated-stub client that writes each piece to a temporary file, syncs it and renames it over
// the target, and prints
//   RATIO save_pdf <stub time / our time>
// Both read the same session of the same stand-in engine, each on its own connection, warmed up by
// one unmeasured save; as in the export benchmark, each round runs the two back to back, taking
// turns going first, and the ratio printed is the median of the rounds' ratios.
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/account/account_gate.hpp"
#include "app/application.hpp"
#include "app/sidecar/editor_sidecar_client.hpp"
#include "app/sidecar/shutdown_sidecar.hpp"
#include "app/states/editor_sidecar_state.hpp"
#include "artifact_bench_engine.hpp"
#include "base/json_value.hpp"
#include "commands/editor/document_commands.hpp"
#include "editor/router/route_sidecar_request.hpp"
#include "maker_standin.hpp"
#include "paired_rounds.hpp"
#include "stub_artifact_save.hpp"
#include "tests/app/fake_shell_port.hpp"
#include "tests/support/build_paths.hpp"

namespace {

using namespace wendle;

constexpr std::uint64_t kDocumentBytes = 64ull * 1024 * 1024;
constexpr int kRounds = 11;

// A signed-in application whose sidecar holds one open session of a generated document, and the
// plain client's stub on a connection of its own to the same sidecar.
struct SaveBench {
  bench::BenchFolder folder;
  app::testing::FakeShellPort port;
  std::unique_ptr<test::MakerStandin> maker;
  std::unique_ptr<app::Application> app;
  std::optional<editor::sidecar::SidecarClient> client;
  std::string session_id;
  std::string revision_id;
  std::unique_ptr<kelvor::sidecar::v2::ArtifactService::Stub> stub;

  ~SaveBench() {
    if (app) app::shutdown_sidecar(*app);
  }

  // The failure's text, or none.
  std::optional<std::string> start() {
    const auto script = folder.path / "script.json";
    std::ofstream(script) << R"({"methods": {"/kelvor.sidecar.v2.SessionService/OpenSession": )"
                          << R"([{"documentBytes": )" << kDocumentBytes << "}]}}";
    std::ofstream(folder.path / "doc.pdf") << "%PDF-1.7\n";
    ::setenv("KELVOR_SERVICE_BINARY", wendle::build_paths::kelvor_service(), 1);
    ::setenv("KELVOR_STANDIN_SCRIPT", script.c_str(), 1);
    // The token key lives in the data folder's key file, never in the user's keyring.
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
    auto started = test::MakerStandin::start({});
    if (!started) return "maker: " + started.error().code;
    maker = std::move(*started);
    ::setenv("TARVO_API_BASE_URL", maker->origin().c_str(), 1);
    if (!maker->add_token("bench-token", {{"id", 1}, {"name", "Bench user"}})) return "token";

    port.data_dir = folder.path / "data";
    auto made = app::Application::create(port, {"wendle"});
    if (!made) return "application: " + made.error().code;
    app = std::move(*made);
    auto& auth = app->states().auth;
    if (auto written =
            services::account::write_auth_token(app::auth_token_storage(*app, auth), "bench-token");
        !written) {
      return "sign-in: " + written.error().code;
    }
    return open_session();
  }

  std::optional<std::string> open_session() {
    auto connected = app::ensure_sidecar_client(*app);
    if (!connected) return "sidecar: " + connected.error().code;
    client = std::move(*connected);
    const base::JsonValue body{{"pdfPath", (folder.path / "doc.pdf").string()}};
    auto answer = editor::router::route_sidecar_request({.client = *client,
                                                         .method = "POST",
                                                         .path = "/v1/editor/sessions",
                                                         .body = &body,
                                                         .deadline = std::chrono::seconds(60)});
    if (!answer) return "open: " + answer.error().code;
    const auto session = nlohmann::json::parse(std::get<editor::router::JsonReply>(*answer).text);
    session_id = session["sessionId"].get<std::string>();
    revision_id = session["artifactRevisionId"].get<std::string>();
    grpc::ChannelArguments arguments;
    arguments.SetMaxReceiveMessageSize(4 * 1024 * 1024);
    stub = kelvor::sidecar::v2::ArtifactService::NewStub(
        grpc::CreateCustomChannel("127.0.0.1:" + std::to_string(client->handshake.port),
                                  grpc::InsecureChannelCredentials(), arguments));
    return std::nullopt;
  }

  bool save_peer() {
    grpc::ClientContext context;
    context.AddMetadata("authorization", client->authorization_value);
    context.AddMetadata("x-sidecar-instance", client->instance_value);
    context.set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(120));
    kelvor::sidecar::v2::ReadArtifactRequest request;
    request.mutable_snapshot()->set_session_id(session_id);
    request.mutable_snapshot()->set_artifact_revision_id(revision_id);
    auto reader = stub->ReadArtifact(&context, request);
    return bench::save_with_stub(*reader, folder.path / "peer.pdf") == kDocumentBytes;
  }

  // The command's answer, or its error text.
  std::string save_ours() {
    auto& states = app->states();
    auto saved = commands::editor_save_pdf_as(*app, states.auth, states.telemetry,
                                              states.get<app::EditorSidecarState>(), session_id,
                                              (folder.path / "ours.pdf").string());
    return saved ? saved->text : saved.error().code;
  }
};

}  // namespace

int main() {
  SaveBench bench;
  if (auto failed = bench.start()) {
    std::fprintf(stderr, "save_pdf_bench: %s\n", failed->c_str());
    return 1;
  }
  const std::string expected = "{\"fileSize\":" + std::to_string(kDocumentBytes) + "}";
  return wendle::bench::run_paired_rounds({
      .name = "save_pdf",
      .work = "64 MiB",
      .our_label = "editor_save_pdf_as",
      .rounds = kRounds,
      .peer =
          [&](std::string& failure) {
            const bool whole = bench.save_peer();
            if (!whole) failure = "the grpc++ stub client's save failed";
            return whole;
          },
      .ours =
          [&](std::string& failure) {
            const std::string answer = bench.save_ours();
            if (answer != expected) failure = answer;
            return answer == expected;
          },
  });
}
