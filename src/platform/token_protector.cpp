/*
 * Seals a short text into a self-describing blob with AES-256-GCM and opens it again. Both
 * directions first obtain the key, which is taken from the first store that answers and then
 * cached under a mutex. Sealing lays out the whole blob up front, fills in header and nonce, and
 * lets the cipher write text and tag in place. Opening checks the layout before asking for the
 * key, so malformed content costs no store lookup, and hands out text after its tag has matched.
 */
#include "platform/token_protector.hpp"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

#include "base/random_bytes.hpp"
#include "platform/key_file_store.hpp"
#include "platform/secret_service_key_store.hpp"

namespace wendle::platform {
namespace {

constexpr unsigned char kMarker = 0xFF;
constexpr unsigned char kVersion = 1;
constexpr std::size_t kHeaderSize = 2;
constexpr std::size_t kNonceSize = 12;
constexpr std::size_t kTagSize = 16;
// 2 + 12 + 16 = 30 bytes, so a 40-byte text becomes a 70-byte blob and an empty text one of 30.
constexpr std::size_t kOverhead = kHeaderSize + kNonceSize + kTagSize;
// Far beyond any token; keeps every length inside the int that OpenSSL takes.
constexpr std::size_t kMaxText = 1 << 20;

struct CipherFree {
  void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using Cipher = std::unique_ptr<EVP_CIPHER_CTX, CipherFree>;

const unsigned char* bytes_of(std::string_view text) {
  return reinterpret_cast<const unsigned char*>(text.data());
}

unsigned char* bytes_of(std::string& text) { return reinterpret_cast<unsigned char*>(text.data()); }

// The header is authenticated too, so a blob cannot be passed off as another version.
[[nodiscard]] bool seal(const ProtectorKey& key, std::string_view nonce, std::string_view text,
                        std::string& blob) {
  Cipher cipher(EVP_CIPHER_CTX_new());
  int length = 0;
  // The blob must already have its full size, with header and nonce filled in; the ciphertext
  // starts at offset 14.
  unsigned char* sealed = bytes_of(blob) + kHeaderSize + kNonceSize;
  // The order matters: the nonce length is set between choosing the cipher and loading key and
  // nonce. The update with a null output feeds the header in as authenticated but unencrypted
  // data, and the tag can be read after the final step.
  return cipher && EVP_EncryptInit_ex(cipher.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) &&
         EVP_CIPHER_CTX_ctrl(cipher.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) &&
         EVP_EncryptInit_ex(cipher.get(), nullptr, nullptr, key.bytes.data(), bytes_of(nonce)) &&
         EVP_EncryptUpdate(cipher.get(), nullptr, &length, bytes_of(blob), kHeaderSize) &&
         EVP_EncryptUpdate(cipher.get(), sealed, &length, bytes_of(text),
                           static_cast<int>(text.size())) &&
         EVP_EncryptFinal_ex(cipher.get(), sealed + length, &length) &&
         EVP_CIPHER_CTX_ctrl(cipher.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, sealed + text.size());
}

// The caller sizes `text` to the blob's length less kOverhead; that size is what keeps the tag out
// of the ciphertext view.
[[nodiscard]] bool open_sealed(const ProtectorKey& key, std::string_view blob, std::string& text) {
  const std::string_view nonce = blob.substr(kHeaderSize, kNonceSize);
  const std::string_view sealed = blob.substr(kHeaderSize + kNonceSize, text.size());
  std::array<unsigned char, kTagSize> tag{};
  const std::string_view tag_bytes = blob.substr(blob.size() - kTagSize);
  std::copy(tag_bytes.begin(), tag_bytes.end(), tag.begin());
  Cipher cipher(EVP_CIPHER_CTX_new());
  int length = 0;
  // The final step compares the tag, so `text` holds unverified bytes until this returns true.
  return cipher && EVP_DecryptInit_ex(cipher.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) &&
         EVP_CIPHER_CTX_ctrl(cipher.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) &&
         EVP_DecryptInit_ex(cipher.get(), nullptr, nullptr, key.bytes.data(), bytes_of(nonce)) &&
         EVP_DecryptUpdate(cipher.get(), nullptr, &length, bytes_of(blob), kHeaderSize) &&
         EVP_DecryptUpdate(cipher.get(), bytes_of(text), &length, bytes_of(sealed),
                           static_cast<int>(sealed.size())) &&
         EVP_CIPHER_CTX_ctrl(cipher.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) &&
         EVP_DecryptFinal_ex(cipher.get(), bytes_of(text) + length, &length) > 0;
}

}  // namespace

std::vector<std::unique_ptr<KeyStore>> user_key_stores(const std::filesystem::path& app_data_dir) {
  std::vector<std::unique_ptr<KeyStore>> stores;
  stores.push_back(std::make_unique<SecretServiceKeyStore>());
  stores.push_back(std::make_unique<KeyFileStore>(app_data_dir));
  return stores;
}

TokenProtector::TokenProtector(std::vector<std::unique_ptr<KeyStore>> stores)
    : stores_(std::move(stores)) {}

bool TokenProtector::looks_protected(std::string_view content) {
  // Where char is signed, 0xFF reads as -1 and would not equal 255 without the cast.
  return !content.empty() && static_cast<unsigned char>(content.front()) == kMarker;
}

// The lock is held across the store lookup, so threads racing for the first key wait and then
// share one result.
base::Result<ProtectorKey> TokenProtector::key() {
  std::lock_guard lock(mutex_);
  if (key_) return *key_;
  ProtectorKey fresh;
  if (auto filled = base::fill_random_bytes(fresh.bytes); !filled)
    return base::fail(filled.error());
  std::string reasons;
  for (const auto& store : stores_) {
    // The store may return a key it already had instead of `fresh`, so the returned one is what
    // gets cached.
    auto found = store->load_or_keep(fresh);
    if (found) {
      key_ = *found;
      return *found;
    }
    reasons += found.error().code + " (" + found.error().detail + "); ";
  }
  return base::fail(kTokenKeyUnavailable, std::move(reasons));
}

base::Result<std::string> TokenProtector::protect(std::string_view text) {
  if (text.size() > kMaxText) return base::fail(kProtectedTokenInvalid, "text too long");
  auto found = key();
  if (!found) return base::fail(found.error());
  // Sized once for everything, because seal writes through pointers and does not grow the string.
  std::string blob(kOverhead + text.size(), '\0');
  blob[0] = static_cast<char>(kMarker);
  blob[1] = static_cast<char>(kVersion);
  auto nonce = std::span(bytes_of(blob) + kHeaderSize, kNonceSize);
  // A new nonce per blob is essential: GCM loses its protection when one repeats under the same
  // key.
  if (auto filled = base::fill_random_bytes(nonce); !filled) return base::fail(filled.error());
  const std::string_view nonce_text(blob.data() + kHeaderSize, kNonceSize);
  if (!seal(*found, nonce_text, text, blob))
    return base::fail(kProtectedTokenInvalid, "seal failed");
  return blob;
}

base::Result<std::string> TokenProtector::unprotect(std::string_view blob) {
  // The size test comes before blob[1] is read and keeps the subtraction from wrapping: 29 bytes
  // are refused, 30 give an empty text.
  if (!looks_protected(blob) || blob.size() < kOverhead ||
      static_cast<unsigned char>(blob[1]) != kVersion || blob.size() - kOverhead > kMaxText)
    return base::fail(kProtectedTokenInvalid);
  auto found = key();
  if (!found) return base::fail(found.error());
  std::string text(blob.size() - kOverhead, '\0');
  if (!open_sealed(*found, blob, text)) {
    // Decryption writes out text before the tag is checked; none of it may linger.
    OPENSSL_cleanse(text.data(), text.size());
    return base::fail(kProtectedTokenInvalid);
  }
  return text;
}

}  // namespace wendle::platform
