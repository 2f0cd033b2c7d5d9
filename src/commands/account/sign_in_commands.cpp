#include "commands/account/sign_in_commands.hpp"

#include "app/account/account_api.hpp"
#include "app/account/account_gate.hpp"
#include "app/telemetry/queue_telemetry_event.hpp"
#include "app/telemetry/spawn_telemetry_flush.hpp"
#include "app/telemetry/track_event.hpp"
#include "services/account/wechat_sign_in.hpp"

namespace wendle::commands {

// These bodies are the front end's entry into the application's own operations.
using namespace app;
namespace {

JsonText session_text(const types::AuthSession& session) {
  return JsonText{types::encode_auth_session(session)};
}

}  // namespace

JsonResult auth_session(Application& app, AuthState& auth) {
  auto session = account_session(app, auth);
  if (!session) return base::fail(std::move(session.error()));
  return session_text(*session);
}

JsonResult auth_wechat_start(Application&, AuthState& auth) {
  auto api = account_api(auth);
  if (!api) return base::fail(std::move(api.error()));
  auto payload = services::account::request_wechat_login(*api);
  if (!payload) return base::fail(std::move(payload.error()));
  return JsonText{types::encode_wechat_login_payload(*payload)};
}

JsonResult auth_wechat_poll(Application& app, AuthState& auth, TelemetryState& telemetry,
                            std::string ticket) {
  auto api = account_api(auth);
  if (!api) return base::fail(std::move(api.error()));
  auto login = services::account::poll_wechat_login(*api, ticket);
  if (!login) return base::fail(std::move(login.error()));
  if (!*login) return session_text({});
  auto stored = services::account::write_auth_token(auth_token_storage(app, auth), (*login)->token);
  if (!stored) return base::fail(std::move(stored.error()));
  track_event(app, auth, telemetry, "login_succeeded", {{"loginMethod", "wechat_subscribe"}});
  return session_text({.authenticated = true, .account = std::move((*login)->account)});
}

JsonResult auth_logout(Application& app, AuthState& auth, TelemetryState& telemetry) {
  const services::account::AuthTokenStorage storage = auth_token_storage(app, auth);
  // The departing token is taken as the file holds it: opening it may wait on the keyring, which
  // the main thread never does, so the upload job opens it. A file that cannot be read counts as
  // no token.
  auto sealed = services::account::read_sealed_auth_token(storage);
  auto cleared = services::account::clear_auth_token(storage);
  if (!cleared) return base::fail(std::move(cleared.error()));
  if (queue_telemetry_event(app, telemetry, "logout", base::JsonValue::object())) {
    if (sealed && *sealed) {
      spawn_telemetry_flush_with_sealed_token(app, auth, telemetry, std::move(**sealed));
    } else {
      spawn_telemetry_flush(app, telemetry, std::nullopt);
    }
  }
  return session_text({});
}

}  // namespace wendle::commands
