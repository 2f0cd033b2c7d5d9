// The account commands of the front end: the session, sign-in by WeChat QR code and sign-out.
// Session, start and poll ask the maker's API and run as tasks; sign-out is local and runs on the
// main thread.
#pragma once

#include <string>

#include "commands/command_results.hpp"

namespace wendle::app {
struct AuthState;
struct TelemetryState;
}  // namespace wendle::app

namespace wendle::commands {

// {"authenticated", "account"} as account_session finds it. Errors: those of account_session.
JsonResult auth_session(Application& app, app::AuthState& auth);

// A new sign-in ticket and its QR code, {"ticket", "qrcode"}. Errors: "auth_configuration_invalid",
// "auth_network_failed", "auth_request_failed", "auth_response_invalid".
JsonResult auth_wechat_start(Application& app, app::AuthState& auth);

// Signed out while the ticket's QR code waits for its scan; once the server answers it with a
// login, stores the token, records "login_succeeded" and answers signed in as the account. Errors:
// those of auth_wechat_start, "auth_storage_unavailable", "auth_storage_write_failed" (nothing
// recorded then).
JsonResult auth_wechat_poll(Application& app, app::AuthState& auth, app::TelemetryState& telemetry,
                            std::string ticket);

// Deletes the token, records "logout" and answers signed out. Never waits on the keyring. Errors:
// "auth_storage_unavailable", "auth_storage_clear_failed" (nothing recorded then).
JsonResult auth_logout(Application& app, app::AuthState& auth, app::TelemetryState& telemetry);

}  // namespace wendle::commands
