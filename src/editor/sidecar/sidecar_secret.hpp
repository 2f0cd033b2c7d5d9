// The per-launch secret: drawn fresh for every start, handed to the sidecar on its standard input
// and presented by the client on every call.
#pragma once

#include <string>
#include <string_view>

#include "base/result.hpp"

namespace wendle::editor::sidecar {

// 32 bytes from the cryptographic random generator as 64 lower-case hexadecimal characters; the
// error's code is the generator's text.
[[nodiscard]] base::Result<std::string> new_sidecar_secret();

// Writes the secret and one line feed to the child's standard input:
// "sidecar_secret_write_failed: <system text>" on failure (never the secret).
[[nodiscard]] base::Result<> write_secret_line(int stdin_fd, std::string_view secret);

inline constexpr std::string_view kSecretMark = "[secret]";

// `text` with every occurrence of the secret replaced by "[secret]". Everything read from the
// child passes through here before it can reach an error text or standard error, so a sidecar
// that echoes the secret cannot make this program log it.
[[nodiscard]] std::string redact_secret(std::string text, std::string_view secret);

}  // namespace wendle::editor::sidecar
