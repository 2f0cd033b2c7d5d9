// Where the key that protects the account token is kept: the desktop's keyring where one answers,
// else a private file.
#pragma once

#include <array>
#include <cstdint>

#include "base/result.hpp"

namespace wendle::platform {

// A 256-bit key, wiped from memory when it goes.
struct ProtectorKey {
  static constexpr std::size_t kSize = 32;
  std::array<std::uint8_t, kSize> bytes{};

  ProtectorKey() = default;
  ProtectorKey(const ProtectorKey&) = default;
  ProtectorKey& operator=(const ProtectorKey&) = default;
  ~ProtectorKey();
};

class KeyStore {
 public:
  virtual ~KeyStore() = default;

  // The key kept here; when there is none yet (or what is kept is not a key), `fresh` is kept and
  // returned. A failure means this place cannot keep a key now (no keyring answers, the folder
  // cannot be written); its code is for diagnostics only. Blocking; never on the main thread.
  [[nodiscard]] virtual base::Result<ProtectorKey> load_or_keep(const ProtectorKey& fresh) = 0;
};

}  // namespace wendle::platform
