// Starting an upload of the queued usage events in the background. Nothing waits for it and
// nobody hears how it went; it ends early once the program is ending, since the pool waits for
// its jobs at exit.
#pragma once

#include <optional>
#include <string>

namespace wendle::app {

class Application;
struct AuthState;
struct TelemetryState;

// Starts one upload as a detached pool job with `token` as its "Authorization" (none: signed out)
// and returns at once. Any thread.
void spawn_telemetry_flush(Application& app, TelemetryState& telemetry,
                           std::optional<std::string> token);

// The same, with the token stored at the time the job runs: reading it may wait on the keyring,
// which the job does so that its starter, perhaps the main thread, never does.
void spawn_telemetry_flush_with_stored_token(Application& app, AuthState& auth,
                                             TelemetryState& telemetry);

// The same, with the token that `sealed` holds (the token file's content as
// services::account::read_sealed_auth_token read it), opened by the job: sign-out uploads so under
// the account that signed out without waiting on the keyring itself.
void spawn_telemetry_flush_with_sealed_token(Application& app, AuthState& auth,
                                             TelemetryState& telemetry, std::string sealed);

}  // namespace wendle::app
