#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace wendle::base {

// Error code of a text that is not canonical standard Base64.
inline constexpr std::string_view base64_invalid = "base64_invalid";

// Standard Base64 (RFC 4648 alphabet with "+" and "/"), padded with "=" to a
// multiple of four characters, no line breaks.
std::string base64_encode(std::span<const std::uint8_t> bytes);
std::string base64_encode(std::string_view bytes);

// Strict decoding of the form `base64_encode` writes: length a multiple of
// four, "=" padding required and only at the end, no other characters (no
// whitespace or line breaks), unused trailing bits zero. So every text has at
// most one decoding and decodes only if it is exactly what encoding would
// give. The empty text decodes to no bytes.
std::expected<std::vector<std::uint8_t>, std::string> base64_decode(std::string_view text);

}  // namespace wendle::base
