/*
 * Runs telemetry uploads as jobs on the application's worker pool. The public functions differ
 * only in the token source they pass to one shared helper, which gathers what the upload needs and
 * submits the job. The job calls that source itself, so reading or unsealing a token happens when
 * the job runs and not in the caller.
 */
#include "app/telemetry/spawn_telemetry_flush.hpp"

#include <functional>

#include "app/account/account_gate.hpp"
#include "app/app_version.hpp"
#include "app/application.hpp"
#include "services/telemetry/send_telemetry_batch.hpp"

namespace wendle::app {
namespace {

using TokenSource = std::move_only_function<std::optional<std::string>()>;

void spawn_upload(Application& app, TelemetryState& telemetry, TokenSource token) {
  const ShutdownFlag& ending = app.states().editor_sidecar.shutting_down;
  services::telemetry::TelemetryUpload upload{.app_data_dir = app.shell().app_data_dir(),
                                              .api_base_url = telemetry.api_base_url,
                                              .session_id = telemetry.session_id,
                                              .app_version = std::string(app_version()),
                                              .client = telemetry.http_client,
                                              .queue_lock = telemetry.queue_lock,
                                              .stopping = [&ending] { return ending.is_set(); }};
  // The pool runs every job before the states go away, so the flag outlives the job.
  (void)app.workers().submit([upload = std::move(upload), token = std::move(token)]() mutable {
    // Tested before the token is fetched, so that a job still queued when the program ends does
    // not touch the keyring first.
    if (upload.stopping()) return;
    upload.token = token();
    services::telemetry::send_telemetry_batch(upload);
  });
}

}  // namespace

void spawn_telemetry_flush(Application& app, TelemetryState& telemetry,
                           std::optional<std::string> token) {
  spawn_upload(app, telemetry, [token = std::move(token)] { return token; });
}

void spawn_telemetry_flush_with_stored_token(Application& app, AuthState& auth,
                                             TelemetryState& telemetry) {
  // `app` and `auth` are captured by reference and must outlive the job. A token stored after this
  // call but before the job runs is the one used.
  spawn_upload(app, telemetry, [&app, &auth] {
    return services::account::stored_auth_token(auth_token_storage(app, auth));
  });
}

void spawn_telemetry_flush_with_sealed_token(Application& app, AuthState& auth,
                                             TelemetryState& telemetry, std::string sealed) {
  // The sealed text is moved into the source, so the job still has it after the caller returns.
  spawn_upload(app, telemetry, [&app, &auth, sealed = std::move(sealed)] {
    return services::account::unseal_auth_token(auth_token_storage(app, auth), sealed);
  });
}

}  // namespace wendle::app
