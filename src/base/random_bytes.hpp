#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace wendle::base {

// Error code when the operating system's cryptographic generator gives no bytes.
inline constexpr std::string_view random_bytes_unavailable = "random_bytes_unavailable";

// Fills `out` from the cryptographic random generator (OpenSSL RAND_bytes,
// seeded by the operating system). Thread-safe.
std::expected<void, std::string> fill_random_bytes(std::span<std::uint8_t> out);

// `count` fresh cryptographically random bytes.
std::expected<std::vector<std::uint8_t>, std::string> random_bytes(std::size_t count);

}  // namespace wendle::base
