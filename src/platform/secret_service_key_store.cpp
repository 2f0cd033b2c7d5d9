/*
 * Looks up one key in the desktop keyring and returns it, or stores the caller's fresh key and
 * returns that. Lookup and store share one schema and attribute pair, which is how a later lookup
 * finds what was stored. A failed lookup ends the call before the store, so an unreachable keyring
 * does not lead to a new key.
 */
#include "platform/secret_service_key_store.hpp"

#include <libsecret/secret.h>
#include <openssl/crypto.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "base/base64.hpp"

namespace wendle::platform {
namespace {

constexpr char kAttribute[] = "purpose";
constexpr char kPurpose[] = "auth-token";
constexpr char kLabel[] = "Wendle account token key";

// Static because callers get a pointer to it. The zeroed slot after the first attribute ends the
// list.
const SecretSchema* token_key_schema() {
  static const SecretSchema schema = [] {
    SecretSchema made{};
    made.name = "com.velmora.orvane.wendle.TokenKey";
    made.flags = SECRET_SCHEMA_NONE;
    made.attributes[0] = {kAttribute, SECRET_SCHEMA_ATTRIBUTE_STRING};
    return made;
  }();
  return &schema;
}

struct ErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
using ErrorHolder = std::unique_ptr<GError, ErrorFree>;

// Wipes the secret text before it is freed.
struct SecretTextFree {
  void operator()(gchar* text) const { secret_password_free(text); }
};
using SecretText = std::unique_ptr<gchar, SecretTextFree>;

// Takes ownership of raw, which may be null, and frees it after copying its message.
[[nodiscard]] base::Error keyring_error(GError* raw, const char* what) {
  ErrorHolder error(raw);
  return base::Error{"keyring_unavailable",
                     std::string(what) + ": " + (error ? error->message : "no reason given")};
}

// The key in the keyring's text, none when the text is not one.
std::optional<ProtectorKey> key_from_text(const gchar* text) {
  auto bytes = base::base64_decode(text);
  if (!bytes || bytes->size() != ProtectorKey::kSize) return std::nullopt;
  ProtectorKey key;
  std::copy(bytes->begin(), bytes->end(), key.bytes.begin());
  // A plain memset on a buffer about to be freed could be optimised away.
  OPENSSL_cleanse(bytes->data(), bytes->size());
  return key;
}

}  // namespace

base::Result<ProtectorKey> SecretServiceKeyStore::load_or_keep(const ProtectorKey& fresh) {
  GError* raw = nullptr;
  SecretText stored(secret_password_lookup_sync(token_key_schema(), nullptr, &raw, kAttribute,
                                                kPurpose, nullptr));
  // A null result without an error means no such item, so the error is tested first.
  if (raw != nullptr) return base::fail(keyring_error(raw, "lookup"));
  if (stored) {
    // Text that is not a key falls through to the store.
    if (auto key = key_from_text(stored.get())) return *key;
  }
  std::string text = base::base64_encode(fresh.bytes);
  const gboolean kept =
      secret_password_store_sync(token_key_schema(), SECRET_COLLECTION_DEFAULT, kLabel,
                                 text.c_str(), nullptr, &raw, kAttribute, kPurpose, nullptr);
  // Wiped before the result is checked, so the failure path is covered too.
  OPENSSL_cleanse(text.data(), text.size());
  if (!kept) return base::fail(keyring_error(raw, "store"));
  return fresh;
}

}  // namespace wendle::platform
