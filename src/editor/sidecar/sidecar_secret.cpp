#include "editor/sidecar/sidecar_secret.hpp"

#include "base/hex.hpp"
#include "base/random_bytes.hpp"
#include "platform/fd_io.hpp"

namespace wendle::editor::sidecar {

std::expected<std::string, std::string> new_sidecar_secret() {
  auto bytes = base::random_bytes(32);
  if (!bytes) return std::unexpected(bytes.error());
  return base::to_hex(*bytes);
}

std::expected<void, std::string> write_secret_line(int stdin_fd, std::string_view secret) {
  std::string line(secret);
  line.push_back('\n');
  auto written = platform::write_all(stdin_fd, line);
  if (!written) return std::unexpected("sidecar_secret_write_failed: " + written.error());
  return {};
}

std::string redact_secret(std::string text, std::string_view secret) {
  if (secret.empty()) return text;
  constexpr std::string_view mark = "[secret]";
  for (std::size_t at = text.find(secret); at != std::string::npos;
       at = text.find(secret, at + mark.size())) {
    text.replace(at, secret.size(), mark);
  }
  return text;
}

}  // namespace wendle::editor::sidecar
