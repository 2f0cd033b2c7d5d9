// How start-up failures end the program, and their texts. Every start-up failure is final; none
// is retried.
#pragma once

#include <string>
#include <string_view>

namespace wendle::app {

inline constexpr std::string_view kAuthClientInvalidText =
    "auth HTTP client configuration must be valid";
inline constexpr std::string_view kTelemetryClientInvalidText =
    "telemetry HTTP client configuration must be valid";
inline constexpr std::string_view kContextThreadUnavailableText =
    "unable to create thread with 8MiB stack";
inline constexpr std::string_view kContextPanicText =
    "the generated Wendle `Context` panicked during creation";
inline constexpr std::string_view kBuildFailedText = "error while building wendle application";
inline constexpr std::string_view kMainWindowNotFoundText = "main window not found";

// The exit status of a program that stops on a failure it cannot go on from.
inline constexpr int kStopExitStatus = 101;

// "Failed to setup app: error encountered during setup hook: {message}".
std::string setup_failure_text(std::string_view hook_message);

// "{what}: {detail}", the form in which a failed step names its cause.
std::string failure_with_cause(std::string_view what, std::string_view detail);

// Writes the message and a line end to standard error and ends the process with kStopExitStatus
// at once (no static destructors run while worker threads may still be busy).
[[noreturn]] void stop_program(std::string_view message);

}  // namespace wendle::app
