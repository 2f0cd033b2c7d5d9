/*
 * Keeps the account token in one file, sealed on the way in and opened on the way out. Reading
 * goes from the path to the raw content to the unsealing, and platform errors become the account's
 * own codes on the way. A missing file is no error but means no token. Storing a new token and
 * clearing it revoke the agent's AI grants before they touch the file; reading leaves the grants
 * alone.
 */
#include "services/account/auth_token.hpp"

#include <unistd.h>

#include <cerrno>

#include "base/utf8.hpp"
#include "platform/fd_io.hpp"
#include "platform/private_folder.hpp"
#include "platform/read_file_if_present.hpp"
#include "platform/write_private_file.hpp"
#include "services/account/auth_errors.hpp"

namespace wendle::services::account {
namespace {

// Far beyond any token or its protected form; a larger file is not a token file.
constexpr std::size_t kMaxTokenFileBytes = 64 * 1024;

// The protected form of `token` in place of whatever the file held.
[[nodiscard]] base::Result<> store_protected(const AuthTokenStorage& storage,
                                             const std::filesystem::path& path,
                                             std::string_view token) {
  if (auto folder = platform::ensure_private_folder(path.parent_path()); !folder)
    return base::fail(kAuthStorageWriteFailed, folder.error().code);
  // Sealing comes before the write, so a protector failure leaves the earlier file untouched.
  auto blob = storage.protector.protect(token);
  if (!blob) return base::fail(kAuthStorageWriteFailed, blob.error().code);
  if (auto written = platform::write_private_file(path, *blob); !written)
    return base::fail(kAuthStorageWriteFailed, written.error().code);
  return {};
}

// A token that an earlier version stored in plain text: taken once, then kept protected.
std::string adopt_plain_token(const AuthTokenStorage& storage, const std::filesystem::path& path,
                              std::string_view content) {
  std::string token = std::string(base::trim_unicode_whitespace(content));
  // The result is dropped because the token is usable even when the rewrite fails; the file then
  // stays plain and the next read comes through here again. This calls store_protected and not
  // write_auth_token, which would revoke the agent's grants on a mere read.
  if (!token.empty()) (void)store_protected(storage, path, token);
  return token;
}

// The token in a protected blob, white space trimmed.
base::Result<std::string> open_protected(const AuthTokenStorage& storage, std::string_view blob) {
  auto text = storage.protector.unprotect(blob);
  if (!text) return base::fail(kAuthStorageReadFailed, text.error().code);
  if (!base::is_valid_utf8(*text)) return base::fail(kAuthStorageReadFailed, "not UTF-8");
  return std::string(base::trim_unicode_whitespace(*text));
}

}  // namespace

base::Result<std::filesystem::path> auth_token_path(const AuthTokenStorage& storage) {
  if (!storage.app_data_dir) return base::fail(kAuthStorageUnavailable);
  return *storage.app_data_dir / kAuthTokenFileName;
}

base::Result<std::optional<std::string>> read_sealed_auth_token(const AuthTokenStorage& storage) {
  auto path = auth_token_path(storage);
  if (!path) return base::fail(path.error());
  auto content = platform::read_file_if_present(*path, kMaxTokenFileBytes);
  if (!content) return base::fail(kAuthStorageReadFailed, content.error().code);
  return std::move(*content);
}

base::Result<std::string> read_auth_token(const AuthTokenStorage& storage) {
  auto content = read_sealed_auth_token(storage);
  if (!content) return base::fail(std::move(content.error()));
  // The Result holds an optional: the test above was for a failed read, this one is for a missing
  // file.
  if (!*content) return std::string();
  if (platform::TokenProtector::looks_protected(**content)) {
    return open_protected(storage, **content);
  }
  if (!base::is_valid_utf8(**content)) return base::fail(kAuthStorageReadFailed, "not UTF-8");
  // The path needs no check here, since read_sealed_auth_token has already resolved it from the
  // same storage.
  return adopt_plain_token(storage, *auth_token_path(storage), **content);
}

std::optional<std::string> unseal_auth_token(const AuthTokenStorage& storage,
                                             std::string_view content) {
  // Stays empty when the content is neither protected nor UTF-8, so the one test at the end covers
  // that case as well as blank text.
  std::string token;
  if (platform::TokenProtector::looks_protected(content)) {
    auto opened = open_protected(storage, content);
    if (!opened) return std::nullopt;
    token = std::move(*opened);
  } else if (base::is_valid_utf8(content)) {
    token = std::string(base::trim_unicode_whitespace(content));
  }
  if (token.empty()) return std::nullopt;
  return token;
}

std::optional<std::string> stored_auth_token(const AuthTokenStorage& storage) {
  auto token = read_auth_token(storage);
  if (!token || token->empty()) return std::nullopt;
  return std::move(*token);
}

base::Result<> write_auth_token(const AuthTokenStorage& storage, std::string_view token) {
  storage.revoke_all_agent_ai_grants();
  auto path = auth_token_path(storage);
  if (!path) return base::fail(path.error());
  return store_protected(storage, *path, token);
}

base::Result<> clear_auth_token(const AuthTokenStorage& storage) {
  storage.revoke_all_agent_ai_grants();
  auto path = auth_token_path(storage);
  if (!path) return base::fail(path.error());
  // A missing file is already the wanted state, so a second clearing succeeds too.
  if (::unlink(path->c_str()) != 0 && errno != ENOENT)
    return base::fail(kAuthStorageClearFailed, platform::system_error_text(errno));
  return {};
}

}  // namespace wendle::services::account
