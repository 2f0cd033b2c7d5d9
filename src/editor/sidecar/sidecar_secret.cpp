/*
 * Creates a start's secret, passes it to the child as one line and masks it in text that came
 * back. The same string serves both the write and the masking.
 */
#include "editor/sidecar/sidecar_secret.hpp"

#include "base/hex.hpp"
#include "base/random_bytes.hpp"
#include "editor/sidecar/sidecar_errors.hpp"
#include "platform/fd_io.hpp"

namespace wendle::editor::sidecar {

[[nodiscard]] base::Result<std::string> new_sidecar_secret() {
  auto bytes = base::random_bytes(32);
  if (!bytes) return base::fail(bytes.error());
  return base::to_hex(*bytes);
}

[[nodiscard]] base::Result<> write_secret_line(int stdin_fd, std::string_view secret) {
  std::string line(secret);
  line.push_back('\n');
  auto written = platform::write_all(stdin_fd, line);
  if (!written) return base::fail(with_reason(kSecretWriteFailed, written.error().code));
  return {};
}

std::string redact_secret(std::string text, std::string_view secret) {
  // An empty search text matches at every position, so the loop below would insert marks without
  // end.
  if (secret.empty()) return text;
  // The search resumes behind the inserted mark, so replaced text is not scanned again.
  for (std::size_t at = text.find(secret); at != std::string::npos;
       at = text.find(secret, at + kSecretMark.size())) {
    text.replace(at, secret.size(), kSecretMark);
  }
  return text;
}

}  // namespace wendle::editor::sidecar
