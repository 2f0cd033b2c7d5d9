/*
 * Builds the token storage and API handle that the account checks need, and layers the checks:
 * account_session asks check_account_session, require_login turns an unauthenticated session into
 * an error, and fetch_account_token_info forwards to it. The API handle comes first, so without an
 * HTTP client the token storage is not built.
 */
#include "app/account/account_gate.hpp"

#include "app/account/account_api.hpp"
#include "app/application.hpp"
#include "services/account/account_session.hpp"
#include "services/account/auth_errors.hpp"
#include "services/paid_ai_grants/grant_entry.hpp"

namespace wendle::app {
namespace {

platform::TokenProtector& token_protector(AuthState& auth,
                                          const base::Result<std::filesystem::path>& app_data_dir) {
  // Held across both the test and the creation, so two workers cannot each build a protector and
  // destroy one already handed out by reference.
  std::lock_guard lock(auth.protector_mutex);
  if (!auth.protector && app_data_dir)
    auth.protector =
        std::make_unique<platform::TokenProtector>(platform::user_key_stores(*app_data_dir));
  // Without a data folder auth.protector stays empty, so a later call that has one can still
  // create it.
  return auth.protector ? *auth.protector : auth.storeless_protector;
}

}  // namespace

services::account::AuthTokenStorage auth_token_storage(Application& app, AuthState& auth) {
  auto app_data_dir = app.shell().app_data_dir();
  // Must precede the return, which moves app_data_dir away.
  auto& protector = token_protector(auth, app_data_dir);
  AgentAiGrants& grants = app.states().agent_ai_grants;
  return {.app_data_dir = std::move(app_data_dir),
          .protector = protector,
          .revoke_all_agent_ai_grants = [&grants] {
            services::paid_ai_grants::revoke_all_agent_ai_grants(grants);
          }};
}

base::Result<types::AuthSession> account_session(Application& app, AuthState& auth) {
  auto api = account_api(auth);
  if (!api) return base::fail(api.error());
  return services::account::check_account_session(auth_token_storage(app, auth), *api);
}

base::Result<> require_login(Application& app, AuthState& auth) {
  auto session = account_session(app, auth);
  if (!session) return base::fail(session.error());
  if (!session->authenticated) return base::fail(services::account::kAuthRequired);
  return {};
}

base::Result<> fetch_account_token_info(Application& app, AuthState& auth) {
  // The same check and outcomes: a refused token is already deleted, so signed out either way.
  return require_login(app, auth);
}

}  // namespace wendle::app
