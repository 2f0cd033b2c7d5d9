/*
 * Gets random bytes from OpenSSL into a caller's span or a new vector, the second by way of the
 * first.
 */
#include "base/random_bytes.hpp"

#include <openssl/err.h>
#include <openssl/rand.h>

#include <algorithm>
#include <climits>

namespace wendle::base {

Result<> fill_random_bytes(std::span<std::uint8_t> out) {
  // RAND_bytes takes an int count, so very large requests go in pieces.
  while (!out.empty()) {
    const std::size_t piece = std::min<std::size_t>(out.size(), INT_MAX);
    if (RAND_bytes(out.data(), static_cast<int>(piece)) != 1) {
      // OpenSSL's error queue belongs to the thread; entries left here could be mistaken for a
      // later call's failure.
      ERR_clear_error();
      return fail(kRandomBytesUnavailable);
    }
    out = out.subspan(piece);
  }
  return {};
}

Result<std::vector<std::uint8_t>> random_bytes(std::size_t count) {
  std::vector<std::uint8_t> bytes(count);
  if (auto filled = fill_random_bytes(bytes); !filled) return fail(std::move(filled.error()));
  return bytes;
}

}  // namespace wendle::base
