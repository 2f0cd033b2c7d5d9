#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace wendle::base {

// SHA-256 of a whole byte sequence as 64 lower-case hexadecimal characters.
std::string sha256_hex(std::span<const std::uint8_t> bytes);
std::string sha256_hex(std::string_view bytes);

// Incremental SHA-256 for data that arrives in pieces (streams, files).
// Feeding the pieces to `update` and calling `finish` gives the same text as
// `sha256_hex` over their concatenation. `finish` leaves the hasher ready for a
// new, empty input. Not thread-safe: one hasher belongs to one task. A
// moved-from hasher may only be assigned to or destroyed.
// Like any allocation, creating the OpenSSL context can only fail for lack of
// memory, which is reported as std::bad_alloc.
class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(Sha256&&) noexcept;
  Sha256& operator=(Sha256&&) noexcept;
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  void update(std::span<const std::uint8_t> bytes);
  void update(std::string_view bytes);
  std::string finish();

 private:
  struct Context;
  std::unique_ptr<Context> context_;
};

}  // namespace wendle::base
