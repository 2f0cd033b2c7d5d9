#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "base/base_errors.hpp"
#include "base/result.hpp"

namespace wendle::base {

// Fills `out` from the cryptographic random generator (OpenSSL RAND_bytes,
// seeded by the operating system). Thread-safe. Fails with kRandomBytesUnavailable.
[[nodiscard]] Result<> fill_random_bytes(std::span<std::uint8_t> out);

// `count` fresh cryptographically random bytes.
[[nodiscard]] Result<std::vector<std::uint8_t>> random_bytes(std::size_t count);

}  // namespace wendle::base
