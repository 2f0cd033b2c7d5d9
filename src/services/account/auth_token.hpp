// The account token on disk: one file, "auth-token" in the application data folder, that holds the
// token sealed by the TokenProtector and never its bytes in clear. No file means signed out.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "platform/token_protector.hpp"

namespace wendle::services::account {

inline constexpr char kAuthTokenFileName[] = "auth-token";

// What the token operations use of the application.
struct AuthTokenStorage {
  // The application data folder, as the shell resolves it.
  base::Result<std::filesystem::path> app_data_dir;
  // The process's one protector.
  platform::TokenProtector& protector;
  // Ends every pending or assigned AI grant of the agent; run first by every write and deletion,
  // whatever happens afterwards.
  std::function<void()> revoke_all_agent_ai_grants;
};

// The full path of "auth-token". Errors: "auth_storage_unavailable".
[[nodiscard]] base::Result<std::filesystem::path> auth_token_path(const AuthTokenStorage& storage);

// The stored token with Unicode white space trimmed at both ends; the empty text when there is no
// file. A file in plain UTF-8 from an earlier version is accepted and rewritten in protected form
// at once (a failed rewrite is tried again at the next read; nothing is revoked). Worker threads
// only (the protector's first use may wait on the keyring). Errors: "auth_storage_unavailable",
// "auth_storage_read_failed".
[[nodiscard]] base::Result<std::string> read_auth_token(const AuthTokenStorage& storage);

// The token, or none for every error of read_auth_token and for an empty token.
std::optional<std::string> stored_auth_token(const AuthTokenStorage& storage);

// The token file's content as it lies on disk, unopened; none when there is no file. Never uses
// the protector, so any thread may call it: sign-out reads the departing token so on the main
// thread and leaves its unsealing to a worker. Errors: "auth_storage_unavailable",
// "auth_storage_read_failed".
[[nodiscard]] base::Result<std::optional<std::string>> read_sealed_auth_token(
    const AuthTokenStorage& storage);

// The token that `content` (as read_sealed_auth_token gave it) holds, or none when it holds none
// or cannot be opened. Unlike read_auth_token it never rewrites the file. Worker threads only.
std::optional<std::string> unseal_auth_token(const AuthTokenStorage& storage,
                                             std::string_view content);

// Stores `token` as passed (not trimmed), by temporary file and rename, mode 0600, in the data
// folder made private (0700). Worker threads only. Errors: "auth_storage_unavailable",
// "auth_storage_write_failed"; on failure the previous file is as it was.
[[nodiscard]] base::Result<> write_auth_token(const AuthTokenStorage& storage,
                                              std::string_view token);

// Deletes the token file; no file counts as deleted. Never uses the protector, so any thread may
// call it. Errors: "auth_storage_unavailable", "auth_storage_clear_failed".
[[nodiscard]] base::Result<> clear_auth_token(const AuthTokenStorage& storage);

}  // namespace wendle::services::account
