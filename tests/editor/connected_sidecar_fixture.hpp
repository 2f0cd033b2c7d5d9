// Tests that reach the real stand-in engine through the shell's own connection: the sidecar is
// started by ensure_sidecar_client with an optional script and a call log.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/worker_pool.hpp"
#include "editor/calls/call_runner.hpp"
#include "editor/sidecar/ensure_sidecar_client.hpp"
#include "editor/sidecar/prepare_sidecar_call.hpp"
#include "protocol/messages/methods.hpp"
#include "sidecar_test_support.hpp"
#include "tests/editor/test_pdf.hpp"

namespace wendle::editor::sidecar::test_support {

namespace v2 = protocol::v2;
namespace rpc = protocol::v2::rpc;

class ConnectedSidecarTest : public StandInTest {
 protected:
  // What ensure_sidecar_client needs to start the stand-in with `script` (none when empty).
  SidecarStartSetup start_setup(const std::string& script = {}) {
    SidecarStartSetup setup;
    setup.locate_binary = [] { return base::Result<std::filesystem::path>{kelvor_service()}; };
    setup.font_dir = [dir = dir_.path()] {
      return base::Result<std::filesystem::path>{dir / "fonts"};
    };
    setup.image_dir = [dir = dir_.path()] {
      return base::Result<std::filesystem::path>{dir / "images"};
    };
    setup.start_options.handshake_timeout = std::chrono::seconds(10);
    setup.start_options.diagnostics = diagnostics_.sink();
    setup.start_options.trace_enabled = [] { return false; };
    setup.start_options.extra_environment = {{"KELVOR_STANDIN_CALL_LOG", call_log_path().string()}};
    if (!script.empty()) {
      std::ofstream(dir_.path() / "script.json") << script;
      setup.start_options.extra_environment.emplace_back("KELVOR_STANDIN_SCRIPT",
                                                         (dir_.path() / "script.json").string());
    }
    setup.shutting_down = [] { return false; };
    setup.blocking_pool = &*pool_;
    return setup;
  }

  // Starts and connects; `methods` is the inside of the script's "methods" object.
  void connect(const std::string& methods = {}) {
    auto client = ensure_sidecar_client(
        *state_, start_setup(methods.empty() ? "" : R"({"methods": {)" + methods + "}}"));
    ASSERT_TRUE(client) << client.error().code;
    client_.emplace(std::move(*client));
  }

  template <class Request>
  calls::PreparedCall<Request> prepared(
      Request request, std::chrono::nanoseconds deadline = std::chrono::seconds(10)) {
    auto call = prepare_sidecar_call(*client_, std::move(request), deadline);
    EXPECT_TRUE(call);
    return std::move(*call);
  }

  // Opens a session on a small document (or, with the script's "documentBytes", a generated one).
  v2::SessionSummary open_session(const std::string& request_id = "open-1") {
    std::ofstream(dir_.path() / "doc.pdf", std::ios::binary) << test_pdf::make_test_pdf(1);
    v2::OpenSessionRequest request;
    request.request_id = request_id;
    request.authorized_pdf_path = (dir_.path() / "doc.pdf").string();
    auto summary =
        calls::call_unary<rpc::SessionService::OpenSession>(client_->channel, prepared(request));
    EXPECT_TRUE(summary) << (summary ? "" : summary.error().message);
    return summary ? *summary : v2::SessionSummary{};
  }

  // The preview id of a text candidate made on `session`'s revision: the engine commits only a
  // candidate it made. Previewing the same revision again answers the same candidate.
  std::string preview_text_edit(const v2::SessionSummary& session) {
    v2::DtoEditorTextPreviewOperation15 operation;
    operation.operation = "delete";
    operation.target_element_id = "element-1";
    v2::DtoEditorTextPreviewRequest command;
    command.operations.emplace().items.push_back({.value = std::move(operation)});
    v2::TextPreviewRequest request;
    request.context =
        v2::OperationContext{"preview-" + session.artifact_revision_id,
                             v2::SnapshotRef{session.session_id, session.artifact_revision_id}};
    request.command = std::move(command);
    auto preview =
        calls::call_unary<rpc::EditingService::Preview>(client_->channel, prepared(request));
    EXPECT_TRUE(preview) << (preview ? "" : preview.error().message);
    return preview ? preview->preview_id.value_or("") : "";
  }

  std::size_t calls_of(std::string_view path) const {
    std::size_t count = 0;
    for (const auto& call : logged_calls()) count += call["method"] == path ? 1 : 0;
    return count;
  }

  // Waits up to five seconds until the engine has read `count` requests of the method at `path`:
  // a test that replaces the sidecar while a call is held does it once the call has arrived.
  void wait_for_call_of(std::string_view path, std::size_t count = 1) const {
    for (int i = 0; i < 500 && calls_of(path) < count; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_GE(calls_of(path), count) << path;
  }

  // Ends every call and detached watch of the sidecar as the program's end does, and waits for
  // them: a watch holds a copy of the client, whose liveness check reads the state it came from,
  // so the state may only go once the pool has no job left.
  void end_background_work() {
    if (state_) state_->in_flight_work->cancel_all();
    client_.reset();
    pool_.reset();
  }

  // Stops the sidecar and starts again from a fresh state, pool and call log.
  void start_over() {
    end_background_work();
    state_ = std::make_unique<SidecarManagerState>();
    pool_.emplace();
    std::filesystem::remove(call_log_path());
  }

  // Every sidecar is stopped, and every background stop has run, before children are counted.
  void TearDown() override {
    end_background_work();
    state_.reset();
    StandInTest::TearDown();
  }

  std::optional<base::WorkerPool> pool_{std::in_place};
  std::unique_ptr<SidecarManagerState> state_ = std::make_unique<SidecarManagerState>();
  std::optional<SidecarClient> client_;
};

}  // namespace wendle::editor::sidecar::test_support
