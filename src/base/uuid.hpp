#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "base/result.hpp"

namespace wendle::base {

// A version-4 (random) UUID as RFC 9562 lays it out.
class Uuid {
 public:
  // Sets the version (4) and variant (binary 10) bits over 16 random bytes;
  // the other 122 bits are kept as given.
  static Uuid from_random_bytes(std::array<std::uint8_t, 16> bytes);

  // A fresh UUID from the cryptographic random generator.
  [[nodiscard]] static Result<Uuid> random_v4();

  // The usual 36-character lower-case form, 8-4-4-4-12 digits with hyphens.
  std::string hyphenated() const;
  // The 32 lower-case hexadecimal digits without hyphens (request ids, file names).
  std::string hex() const;

  const std::array<std::uint8_t, 16>& bytes() const { return bytes_; }

 private:
  explicit Uuid(std::array<std::uint8_t, 16> bytes) : bytes_(bytes) {}
  std::array<std::uint8_t, 16> bytes_;
};

// Shorthands for the two text forms of a fresh random UUID.
[[nodiscard]] Result<std::string> new_uuid_text();
[[nodiscard]] Result<std::string> new_uuid_hex();

}  // namespace wendle::base
