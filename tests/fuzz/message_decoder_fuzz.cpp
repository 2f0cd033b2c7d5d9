// The message decoder of every message type, the type chosen by the first byte through the
// registry: decode, encode what was kept, and decode that again to the same bytes.
#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz_input.hpp"
#include "protocol/message_type.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace wendle;
  std::span<const std::uint8_t> bytes{data, size};
  if (bytes.empty()) return 0;
  const auto types = protocol::message_types();
  const auto& type = types[fuzz::take_choice(bytes, types.size())];
  auto kept = type.transcode(bytes);
  if (!kept) return 0;
  auto again = type.transcode(*kept);
  if (!again || *again != *kept) __builtin_trap();
  return 0;
}
