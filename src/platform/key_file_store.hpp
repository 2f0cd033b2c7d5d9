// The token key in a file of the application data folder, for desktops without a keyring.
#pragma once

#include <filesystem>

#include "platform/key_store.hpp"

namespace wendle::platform {

// The key file's name in the application data folder.
inline constexpr char kTokenKeyFileName[] = "auth-token-key";

// Keeps the key as 32 raw bytes in `folder`/"auth-token-key", mode 0600, the folder made private
// (0700) first. A file of another length is not a key and is replaced.
class KeyFileStore final : public KeyStore {
 public:
  explicit KeyFileStore(std::filesystem::path folder) : folder_(std::move(folder)) {}

  [[nodiscard]] base::Result<ProtectorKey> load_or_keep(const ProtectorKey& fresh) override;

 private:
  std::filesystem::path folder_;
};

}  // namespace wendle::platform
