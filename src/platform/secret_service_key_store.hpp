// The token key in the desktop's keyring, through the Secret Service (libsecret).
#pragma once

#include "platform/key_store.hpp"

namespace wendle::platform {

// Keeps the key, as Base64 text, in the default collection of the Secret Service under this
// application's own schema. Fails when no Secret Service answers on the session bus (no bus, no
// keyring daemon) or it refuses to store. Each call is a blocking D-Bus round trip that may wait
// for the user to unlock the keyring.
class SecretServiceKeyStore final : public KeyStore {
 public:
  [[nodiscard]] base::Result<ProtectorKey> load_or_keep(const ProtectorKey& fresh) override;
};

}  // namespace wendle::platform
