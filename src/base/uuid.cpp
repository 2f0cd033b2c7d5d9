/*
 * Makes identifiers from 16 random bytes with the version and variant bits stamped over them and
 * renders them as hexadecimal text, handing a failed draw of bytes back as the error.
 */
#include "base/uuid.hpp"

#include "base/hex.hpp"
#include "base/random_bytes.hpp"

namespace wendle::base {

Uuid Uuid::from_random_bytes(std::array<std::uint8_t, 16> bytes) {
  // The mask keeps the low four bits and the OR sets the high ones, so 0xff becomes 0x4f; in byte
  // 8 the low six bits survive and 0xff becomes 0xbf.
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0f) | 0x40);
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3f) | 0x80);
  return Uuid(bytes);
}

Result<Uuid> Uuid::random_v4() {
  std::array<std::uint8_t, 16> bytes{};
  if (auto filled = fill_random_bytes(bytes); !filled) return fail(std::move(filled.error()));
  return from_random_bytes(bytes);
}

std::string Uuid::hex() const { return to_hex(bytes_); }

std::string Uuid::hyphenated() const {
  const std::string digits = hex();
  std::string text;
  text.reserve(36);
  text.append(digits, 0, 8).append(1, '-');
  text.append(digits, 8, 4).append(1, '-');
  text.append(digits, 12, 4).append(1, '-');
  text.append(digits, 16, 4).append(1, '-');
  text.append(digits, 20, 12);
  return text;
}

Result<std::string> new_uuid_text() {
  return transform(Uuid::random_v4(), [](const Uuid& id) { return id.hyphenated(); });
}

Result<std::string> new_uuid_hex() {
  return transform(Uuid::random_v4(), [](const Uuid& id) { return id.hex(); });
}

}  // namespace wendle::base
