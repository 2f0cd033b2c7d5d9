// The error codes of the shared helpers.
#pragma once

#include <string_view>

namespace wendle::base {

// A text that is not canonical standard Base64.
inline constexpr std::string_view kBase64Invalid = "base64_invalid";
// The operating system's cryptographic generator gave no bytes.
inline constexpr std::string_view kRandomBytesUnavailable = "random_bytes_unavailable";

}  // namespace wendle::base
