#include "editor/sidecar/spawn_sidecar_process.hpp"

#include <optional>
#include <thread>

#include "editor/sidecar/kill_and_wait_child.hpp"
#include "editor/sidecar/one_shot_channel.hpp"
#include "editor/sidecar/sidecar_output_readers.hpp"
#include "editor/sidecar/sidecar_secret.hpp"
#include "editor/sidecar/unicode_text.hpp"
#include "platform/spawn_process.hpp"

namespace wendle::editor::sidecar {
namespace {

constexpr std::size_t kStartupFailureCharacters = 2000;

std::unexpected<std::string> fail(std::string text) { return std::unexpected(std::move(text)); }

// Ends the child of a failed start: the standard input first, then a kill with a 1-second wait.
void clean_up_failed_start(platform::ChildProcess& child, platform::UniqueFd& stdin_pipe,
                           const DiagnosticSink& diagnostics) {
  stdin_pipe.reset();
  auto outcome = kill_and_wait_child(child, std::chrono::seconds(1));
  if ((!outcome || *outcome == KillWaitOutcome::still_running) && diagnostics) {
    diagnostics("kelvor sidecar cleanup timed out after startup failure\n");
  }
}

// Waits for the first line and turns it into the handshake or the start's error.
std::expected<SidecarHandshake, std::string> await_handshake(
    OneShotReceiver<FirstLine>& first_line, OneShotReceiver<std::string>& error_tail,
    const std::string& secret, const SidecarStartOptions& options) {
  auto received = first_line.receive_for(options.handshake_timeout);
  if (!received) {
    // Only a tail that is already there: a sidecar that still holds its standard error open is
    // not waited for.
    if (auto tail = error_tail.try_receive()) {
      auto trimmed = trim_unicode_whitespace(*tail);
      if (!trimmed.empty()) return fail("sidecar_handshake_timeout: " + std::string(trimmed));
    }
    return fail("sidecar_handshake_timeout");
  }
  if (!*received) {
    return fail("sidecar_handshake_read_failed: " + redact_secret(received->error(), secret));
  }

  std::string line = redact_secret(std::move(**received), secret);
  if (trim_unicode_whitespace(line).empty()) {
    if (auto tail = error_tail.receive_for(std::chrono::seconds(1))) {
      auto text = first_characters(trim_unicode_whitespace(*tail), kStartupFailureCharacters);
      if (!text.empty() && options.diagnostics) {
        options.diagnostics("kelvor sidecar startup failed:\n" + std::string(text) + "\n");
      }
    }
    return fail("sidecar_handshake_empty");
  }
  auto handshake = parse_sidecar_handshake(line);
  if (!handshake) return std::unexpected(handshake.error());
  if (auto valid = validate_sidecar_handshake(*handshake); !valid) {
    return std::unexpected(valid.error());
  }
  return handshake;
}

}  // namespace

std::expected<SidecarProcess, std::string> spawn_sidecar_process(
    const std::filesystem::path& executable, const std::filesystem::path& font_dir,
    const std::filesystem::path& image_dir, SidecarStartOptions options) {
  auto secret = new_sidecar_secret();
  if (!secret) return fail("sidecar_start_failed: " + secret.error());

  platform::SpawnRequest request;
  request.program = executable;
  request.arguments = {"--host", "127.0.0.1", "--port", "0"};
  request.extra_environment = {{"KELVOR_APP_FONT_DIR", font_dir.string()},
                               {"KELVOR_APP_IMAGE_DIR", image_dir.string()}};
  request.extra_environment.insert(request.extra_environment.end(),
                                   options.extra_environment.begin(),
                                   options.extra_environment.end());
  if (executable.has_parent_path()) request.working_directory = executable.parent_path();
  auto spawned = platform::spawn_process(request);
  if (!spawned) return fail("sidecar_start_failed: " + spawned.error());

  platform::ChildProcess child = std::move(spawned->child);
  platform::UniqueFd stdin_pipe = std::move(spawned->stdin_pipe);
  auto failed = [&](std::string text) {
    clean_up_failed_start(child, stdin_pipe, options.diagnostics);
    return fail(std::move(text));
  };

  if (!stdin_pipe) return failed("sidecar_stdin_unavailable");
  if (auto written = write_secret_line(stdin_pipe.get(), *secret); !written) {
    return failed(written.error());
  }
  if (!spawned->stdout_pipe) return failed("sidecar_stdout_unavailable");
  if (!spawned->stderr_pipe) return failed("sidecar_stderr_unavailable");

  // The receivers live in this frame: whatever the readers send after it is left is dropped.
  std::optional<OneShotReceiver<FirstLine>> first_line;
  std::optional<OneShotReceiver<std::string>> error_tail;
  try {
    auto [line_sender, line_receiver] = make_one_shot_channel<FirstLine>();
    first_line.emplace(std::move(line_receiver));
    std::thread(read_sidecar_handshake_line, std::move(spawned->stdout_pipe),
                std::move(line_sender))
        .detach();
    auto [tail_sender, tail_receiver] = make_one_shot_channel<std::string>();
    error_tail.emplace(std::move(tail_receiver));
    std::thread(read_sidecar_output, std::move(spawned->stderr_pipe), std::move(tail_sender),
                SidecarErrorOutput(*secret, options.trace_enabled, options.diagnostics))
        .detach();
  } catch (const std::system_error&) {
    return failed("sidecar_start_failed: no reader thread could be started");
  }

  auto handshake = await_handshake(*first_line, *error_tail, *secret, options);
  if (!handshake) return failed(std::move(handshake.error()));
  return SidecarProcess(std::move(child), std::move(stdin_pipe), std::move(*secret),
                        std::move(*handshake), std::move(options.diagnostics));
}

}  // namespace wendle::editor::sidecar
