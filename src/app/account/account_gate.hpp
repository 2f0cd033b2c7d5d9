// The application's view of the signed-in account: the token store of this process, the account
// session as the maker's API confirms it, and the two checks that commands run before their work.
// Every operation here may read the token (the protector's first use may wait on the keyring) or
// ask the maker's API: worker threads only.
#pragma once

#include "base/result.hpp"
#include "services/account/auth_token.hpp"
#include "types/account_records.hpp"

namespace wendle::app {

class Application;
struct AuthState;

// What the token operations use of this process: the data folder the shell names, the one
// protector of the process (made on first use) and the revocation of every AI grant.
[[nodiscard]] services::account::AuthTokenStorage auth_token_storage(Application& app,
                                                                     AuthState& auth);

// The account session: signed out when no token is stored; otherwise the maker's token-info
// answer. A token the server refuses is deleted and the session is signed out.
[[nodiscard]] base::Result<types::AuthSession> account_session(Application& app, AuthState& auth);

// Succeeds when the session is authenticated; "auth_required" when nobody is signed in; the
// session lookup's own errors pass through unchanged.
[[nodiscard]] base::Result<> require_login(Application& app, AuthState& auth);

// The save commands' check: the same request and outcomes as account_session, except that both
// signed-out outcomes are "auth_required" and an accepted token is plain success.
[[nodiscard]] base::Result<> fetch_account_token_info(Application& app, AuthState& auth);

}  // namespace wendle::app
