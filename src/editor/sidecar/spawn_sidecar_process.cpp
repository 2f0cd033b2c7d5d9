/*
 * Starts the child and returns a handle only after its handshake has been parsed and checked. The
 * secret goes in first, then two detached reader threads take over the output pipes and report
 * back through one-shot channels. The calling thread waits on the first-line channel, which a
 * reader or the end of the program can fill. Once the child exists, a failure ends it before the
 * error is returned.
 */
#include "editor/sidecar/spawn_sidecar_process.hpp"

#include <memory>
#include <thread>

#include "base/utf8.hpp"
#include "editor/sidecar/one_shot_channel.hpp"
#include "editor/sidecar/sidecar_errors.hpp"
#include "editor/sidecar/sidecar_output_readers.hpp"
#include "editor/sidecar/sidecar_secret.hpp"
#include "editor/sidecar/unicode_text.hpp"
#include "platform/spawn_process.hpp"

namespace wendle::editor::sidecar {
namespace {

// Limits the error tail shown after a blank first line; the timeout error carries its trimmed tail
// without this cut.
constexpr std::size_t kStartupFailureCharacters = 2000;
// Together with the 1-second wait for the error tail after a blank first line, this gives the 2 s
// a failed start can take beyond the handshake timeout.
constexpr std::chrono::seconds kFailedStartKillWait{1};

// Ends the child of a failed start: the standard input first, then a kill with a 1-second wait.
void clean_up_failed_start(platform::ChildProcess& child, platform::UniqueFd& stdin_pipe,
                           const DiagnosticSink& diagnostics) {
  // Unlike a normal stop, the kill follows at once, with no time for the child to exit by itself.
  stdin_pipe.reset();
  auto gone =
      child.kill_and_wait_until(platform::ChildProcess::Clock::now() + kFailedStartKillWait);
  if ((!gone || !*gone) && diagnostics) {
    diagnostics("kelvor sidecar cleanup timed out after startup failure\n");
  }
}

// Waits for the first line and turns it into the handshake or the start's error.
[[nodiscard]] base::Result<SidecarHandshake> await_handshake(const OneShot<FirstLine>& first_line,
                                                             const OneShot<std::string>& error_tail,
                                                             const std::string& secret,
                                                             const SidecarStartOptions& options) {
  // Nothing received means the timeout passed; a received value can still hold a read error, which
  // is handled separately below.
  auto received = receive_for(first_line, options.handshake_timeout);
  if (!received) {
    // Only a tail that is already there: a sidecar that still holds its standard error open is
    // not waited for.
    if (auto tail = try_receive(error_tail)) {
      auto trimmed = base::trim_unicode_whitespace(*tail);
      if (!trimmed.empty()) return base::fail(with_reason(kHandshakeTimeout, trimmed));
    }
    return base::fail(kHandshakeTimeout);
  }
  if (!*received) {
    // This is the code the in-flight callback sets when the program ends; it is passed on bare,
    // without the read-failure prefix.
    if (received->error().code == kClosed) return base::fail(kClosed);
    return base::fail(
        with_reason(kHandshakeReadFailed, redact_secret(received->error().code, secret)));
  }

  // Redacted before parsing, so an error that quotes the line cannot carry the secret.
  std::string line = redact_secret(std::move(**received), secret);
  if (base::trim_unicode_whitespace(line).empty()) {
    // A blank line also stands for an output that ended before any byte. The reason is then likely
    // to be on standard error, so its tail gets a second to arrive; it goes to the diagnostics
    // only, and the returned error stays the fixed code.
    if (auto tail = receive_for(error_tail, std::chrono::seconds(1))) {
      auto text = first_characters(base::trim_unicode_whitespace(*tail), kStartupFailureCharacters);
      if (!text.empty() && options.diagnostics) {
        options.diagnostics("kelvor sidecar startup failed:\n" + std::string(text) + "\n");
      }
    }
    return base::fail(kHandshakeEmpty);
  }
  auto handshake = parse_sidecar_handshake(line);
  if (!handshake) return handshake;
  if (auto valid = validate_sidecar_handshake(*handshake); !valid) return base::fail(valid.error());
  return handshake;
}

}  // namespace

[[nodiscard]] base::Result<SidecarProcess> spawn_sidecar_process(
    const std::filesystem::path& executable, const std::filesystem::path& font_dir,
    const std::filesystem::path& image_dir, SidecarStartOptions options) {
  // Shared with the readers: whatever they send after this frame is left is dropped with them.
  auto first_line = std::make_shared<OneShot<FirstLine>>();
  auto error_tail = std::make_shared<OneShot<std::string>>();
  // Registered before the child is created and kept until this function returns. When the program
  // ends, the callback fills the first-line channel, which wakes the wait for the handshake. If
  // the work has already been ended, the start stops here with no child to clean up.
  auto cut_short = calls::InFlightEntry::enter(
      options.in_flight, [first_line] { first_line->set(FirstLine{base::fail(kClosed)}); });
  if (!cut_short) return base::fail(kClosed);

  auto secret = new_sidecar_secret();
  if (!secret) return base::fail(with_reason(kStartFailed, secret.error().code));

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
  if (!spawned) return base::fail(with_reason(kStartFailed, spawned.error().code));

  platform::ChildProcess child = std::move(spawned->child);
  platform::UniqueFd stdin_pipe = std::move(spawned->stdin_pipe);
  // From here on a child is running, so each error return has to go through this helper; the
  // returns above it had nothing to kill.
  auto failed = [&](base::Error error) {
    clean_up_failed_start(child, stdin_pipe, options.diagnostics);
    return base::fail(std::move(error));
  };

  if (!stdin_pipe) return failed({std::string{kStdinUnavailable}, {}});
  if (auto written = write_secret_line(stdin_pipe.get(), *secret); !written) {
    return failed(std::move(written.error()));
  }
  if (!spawned->stdout_pipe) return failed({std::string{kStdoutUnavailable}, {}});
  if (!spawned->stderr_pipe) return failed({std::string{kStderrUnavailable}, {}});

  // Creating a thread can throw. If only the second one fails, the first reader is already
  // detached and ends once the killed child's output closes.
  try {
    std::thread(read_sidecar_handshake_line, std::move(spawned->stdout_pipe),
                OneShotSender<FirstLine>(first_line))
        .detach();
    std::thread(read_sidecar_output, std::move(spawned->stderr_pipe),
                OneShotSender<std::string>(error_tail),
                SidecarErrorOutput(*secret, options.trace_enabled, options.diagnostics))
        .detach();
  } catch (const std::system_error&) {
    return failed({with_reason(kStartFailed, "no reader thread could be started"), {}});
  }

  auto handshake = await_handshake(*first_line, *error_tail, *secret, options);
  if (!handshake) return failed(std::move(handshake.error()));
  // The handle takes over the child and the input pipe; from then on its destructor does the
  // stopping.
  return SidecarProcess(std::move(child), std::move(stdin_pipe), std::move(*secret),
                        std::move(*handshake), std::move(options.diagnostics));
}

}  // namespace wendle::editor::sidecar
