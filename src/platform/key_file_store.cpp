#include "platform/key_file_store.hpp"

#include <openssl/crypto.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "platform/platform_errors.hpp"
#include "platform/private_folder.hpp"
#include "platform/read_file_if_present.hpp"
#include "platform/write_private_file.hpp"

namespace wendle::platform {
namespace {

// Clears the key's bytes from a buffer that held them, whatever way the function leaves.
struct WipedText {
  std::string text;
  ~WipedText() { OPENSSL_cleanse(text.data(), text.size()); }
};

}  // namespace

base::Result<ProtectorKey> KeyFileStore::load_or_keep(const ProtectorKey& fresh) {
  if (auto folder = ensure_private_folder(folder_); !folder) return base::fail(folder.error());
  const auto path = folder_ / kTokenKeyFileName;
  // A few bytes more than a key, so that a longer file is seen as not a key rather than an error.
  auto stored = read_file_if_present(path, ProtectorKey::kSize + 1);
  if (!stored && stored.error().code != kFileTooLarge) return base::fail(stored.error());
  if (stored && *stored && (*stored)->size() == ProtectorKey::kSize) {
    WipedText held{std::move(**stored)};
    ProtectorKey key;
    std::copy(held.text.begin(), held.text.end(), key.bytes.begin());
    return key;
  }
  const std::string_view raw(reinterpret_cast<const char*>(fresh.bytes.data()), fresh.bytes.size());
  if (auto written = write_private_file(path, raw); !written) return base::fail(written.error());
  return fresh;
}

}  // namespace wendle::platform
