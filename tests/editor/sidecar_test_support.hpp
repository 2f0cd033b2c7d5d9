// Starting the real stand-in engine from tests, with its faults and captured diagnostics.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "editor/sidecar/spawn_sidecar_process.hpp"
#include "tests/support/build_paths.hpp"
#include "tests/support/child_processes.hpp"

namespace wendle::editor::sidecar::test_support {

inline std::filesystem::path kelvor_service() { return wendle::build_paths::kelvor_service(); }

// Everything the sidecar manager wrote to its diagnostics, safe to read while readers still run.
class CapturedDiagnostics {
 public:
  DiagnosticSink sink() const {
    return [state = state_](std::string_view text) {
      std::lock_guard lock(state->mutex);
      state->text.append(text);
    };
  }
  std::string text() const {
    std::lock_guard lock(state_->mutex);
    return state_->text;
  }
  // Waits up to two seconds for `fragment` to appear; the whole text either way.
  std::string wait_for(std::string_view fragment) const {
    for (int i = 0; i < 100 && text().find(fragment) == std::string::npos; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return text();
  }

 private:
  struct State {
    std::mutex mutex;
    std::string text;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

// True when the text holds a run of 64 hexadecimal digits, the shape of a secret.
inline bool holds_secret_shape(const std::string& text) {
  static const std::regex secret_shape("[0-9a-f]{64}");
  return std::regex_search(text, secret_shape);
}

// Each test starts stand-ins in a private folder and must leave no child behind.
class StandInTest : public testing::Test {
 protected:
  base::Result<SidecarProcess> start(std::string faults,
                                     std::chrono::milliseconds timeout = std::chrono::seconds(10),
                                     bool tracing = false) {
    SidecarStartOptions options;
    options.handshake_timeout = timeout;
    options.diagnostics = diagnostics_.sink();
    options.trace_enabled = [tracing] { return tracing; };
    options.extra_environment = {{"KELVOR_STANDIN_FAULTS", std::move(faults)}};
    return spawn_sidecar_process(kelvor_service(), dir_.path() / "fonts", dir_.path() / "images",
                                 std::move(options));
  }

  // Where KELVOR_STANDIN_CALL_LOG points, for the fixtures that set it.
  std::filesystem::path call_log_path() const { return dir_.path() / "calls.jsonl"; }

  // The lines of the call log so far. A test may read while the engine writes, so a last line
  // not yet ended is not read: parsed, it would throw from the middle of the test.
  std::vector<nlohmann::json> logged_calls() const {
    std::vector<nlohmann::json> out;
    std::ifstream in(call_log_path());
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
         start = end + 1) {
      out.push_back(nlohmann::json::parse(text.substr(start, end - start)));
    }
    return out;
  }

  void TearDown() override {
    auto left = wendle::test::children_left();
    EXPECT_TRUE(left.empty()) << left.size() << " child processes left";
  }

  wendle::test::TempDir dir_;
  CapturedDiagnostics diagnostics_;
};

}  // namespace wendle::editor::sidecar::test_support
