/*
 * Wipes the key through OPENSSL_cleanse, which optimisation does not remove.
 */
#include "platform/key_store.hpp"

#include <openssl/crypto.h>

namespace wendle::platform {

ProtectorKey::~ProtectorKey() { OPENSSL_cleanse(bytes.data(), bytes.size()); }

}  // namespace wendle::platform
