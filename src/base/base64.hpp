#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/base_errors.hpp"
#include "base/result.hpp"

namespace wendle::base {

// Standard Base64 (RFC 4648 alphabet with "+" and "/"), padded with "=" to a
// multiple of four characters, no line breaks.
std::string base64_encode(std::span<const std::uint8_t> bytes);
std::string base64_encode(std::string_view bytes);

// Strict decoding of the form `base64_encode` writes: length a multiple of
// four, "=" padding required and only at the end, no other characters (no
// whitespace or line breaks), unused trailing bits zero. So every text has at
// most one decoding and decodes only if it is exactly what encoding would
// give. The empty text decodes to no bytes. Fails with kBase64Invalid.
[[nodiscard]] Result<std::vector<std::uint8_t>> base64_decode(std::string_view text);

}  // namespace wendle::base
