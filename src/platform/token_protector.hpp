// Protection of the account token at rest, in place of Windows' per-user data protection: the token
// is sealed with AES-256-GCM under a key that only this user can reach.
//
// A protected blob is 0xFF, a version byte, a 12-byte nonce, the sealed text and a 16-byte tag.
// 0xFF never occurs in UTF-8, so a blob is never mistaken for a token stored in plain text.
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "platform/key_store.hpp"

namespace wendle::platform {

// The key could not be looked up or kept in any of the protector's stores.
inline constexpr std::string_view kTokenKeyUnavailable = "token_key_unavailable";
// Content that is not a blob of this protector: not one at all, truncated, another version,
// sealed under another key or altered.
inline constexpr std::string_view kProtectedTokenInvalid = "protected_token_invalid";

// The stores of this user's key, in the order they are tried: the desktop's keyring, then the key
// file in `app_data_dir`.
std::vector<std::unique_ptr<KeyStore>> user_key_stores(const std::filesystem::path& app_data_dir);

// One per process, shared by every thread. The key is looked up at the first protect or unprotect,
// in the first store that answers (a new key is made and kept there when it has none), and then
// kept for the life of the process; a failed lookup is tried again at the next call. Because that
// lookup may wait on D-Bus, protect and unprotect are for worker threads only.
class TokenProtector {
 public:
  explicit TokenProtector(std::vector<std::unique_ptr<KeyStore>> stores);
  TokenProtector(const TokenProtector&) = delete;
  TokenProtector& operator=(const TokenProtector&) = delete;

  // Whether `content` is meant as a blob of this protector (its first byte is 0xFF).
  static bool looks_protected(std::string_view content);

  // The blob of `text`, with a fresh nonce each time. Errors: kTokenKeyUnavailable,
  // base::kRandomBytesUnavailable, kProtectedTokenInvalid (a text beyond 1 MiB, a failed cipher).
  [[nodiscard]] base::Result<std::string> protect(std::string_view text);

  // The text sealed in `blob`. Errors: kProtectedTokenInvalid, kTokenKeyUnavailable.
  [[nodiscard]] base::Result<std::string> unprotect(std::string_view blob);

 private:
  [[nodiscard]] base::Result<ProtectorKey> key();

  std::mutex mutex_;
  std::vector<std::unique_ptr<KeyStore>> stores_;
  std::optional<ProtectorKey> key_;
};

}  // namespace wendle::platform
