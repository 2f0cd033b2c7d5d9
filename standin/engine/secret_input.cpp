/*
 * Reads the secret line from a descriptor and accepts it only at its exact length and alphabet.
 */
#include "standin/engine/secret_input.hpp"

#include <array>

#include "base/hex.hpp"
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
    // Checked before the push, so the line can grow to 65 characters and a 66th byte fails here;
    // exactly 65 is left to the size check below, as with 64 digits and a carriage return.
    if (line.size() > kSecretLength) {
      return base::fail(std::string("the secret line is too long"));
    }
    line.push_back(byte[0]);
  }
  const bool hex = base::is_lower_hex_text(line);
  if (line.size() != kSecretLength || !hex) {
    return base::fail(std::string("the secret is not 64 lower-case hexadecimal characters"));
  }
  return line;
}

}  // namespace wendle::standin
