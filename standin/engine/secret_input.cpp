#include "standin/engine/secret_input.hpp"

#include <algorithm>
#include <array>

#include "platform/fd_io.hpp"

namespace wendle::standin {

[[nodiscard]] base::Result<std::string> read_secret_line(int fd) {
  constexpr std::size_t kSecretLength = 64;
  std::string line;
  std::array<char, 1> byte{};
  while (true) {
    auto got = platform::read_some(fd, byte);
    if (!got) return base::fail("cannot read the secret: " + got.error().code);
    if (*got == 0) {
      return base::fail(std::string("standard input ended before the secret line"));
    }
    if (byte[0] == '\n') break;
    if (line.size() > kSecretLength) {
      return base::fail(std::string("the secret line is too long"));
    }
    line.push_back(byte[0]);
  }
  bool hex = std::ranges::all_of(
      line, [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
  if (line.size() != kSecretLength || !hex) {
    return base::fail(std::string("the secret is not 64 lower-case hexadecimal characters"));
  }
  return line;
}

}  // namespace wendle::standin
