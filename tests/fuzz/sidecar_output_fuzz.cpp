// What the sidecar writes: its handshake line on standard output (read from a real pipe as the
// starter reads it, then parsed and checked), or its standard error fed in segments of a size the
// input chooses, with tracing on or off; the secret is never echoed or kept.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "editor/sidecar/one_shot_channel.hpp"
#include "editor/sidecar/sidecar_error_output.hpp"
#include "editor/sidecar/sidecar_handshake.hpp"
#include "editor/sidecar/sidecar_output_readers.hpp"
#include "fuzz_input.hpp"
#include "platform/fd_io.hpp"
#include "platform/unique_fd.hpp"

namespace {

using namespace wendle;
using namespace wendle::editor::sidecar;

constexpr std::string_view kSecret = "Secret9";

void read_handshake(std::string_view bytes) {
  int fds[2];
  if (::pipe(fds) != 0) __builtin_trap();
  platform::UniqueFd read_end(fds[0]);
  {
    platform::UniqueFd write_end(fds[1]);
    // Fuzz inputs stay far below a pipe's 64 KiB, so the whole input fits before reading.
    if (!platform::write_all(write_end.get(), bytes)) __builtin_trap();
  }
  auto latch = std::make_shared<OneShot<FirstLine>>();
  read_sidecar_handshake_line(std::move(read_end), OneShotSender<FirstLine>(latch));
  auto line = try_receive(*latch);
  if (!line || !*line) return;
  auto handshake = parse_sidecar_handshake(**line);
  if (handshake) (void)validate_sidecar_handshake(*handshake);
}

void read_error_output(std::span<const std::uint8_t> bytes) {
  const std::size_t segment = 1 + fuzz::take_choice(bytes, 256) * 64;
  const bool tracing = !bytes.empty() && fuzz::take_choice(bytes, 2) == 1;
  std::string echoed;
  SidecarErrorOutput output(
      std::string(kSecret), [tracing] { return tracing; },
      [&echoed](std::string_view text) { echoed += text; });
  auto text = fuzz::as_text(bytes);
  bool taking = true;
  while (taking && !text.empty()) {
    const std::size_t size = std::min(segment, text.size());
    taking = output.feed(text.substr(0, size));
    text.remove_prefix(size);
  }
  if (taking) output.finish();
  if (output.tail().size() > SidecarErrorOutput::kTailLimit) __builtin_trap();
  if (output.tail().find(kSecret) != std::string::npos) __builtin_trap();
  if (echoed.find(kSecret) != std::string::npos) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::span<const std::uint8_t> bytes{data, size};
  if (bytes.size() < 2 || bytes.size() > 60'000) return 0;
  if (fuzz::take_choice(bytes, 2) == 0) {
    read_handshake(fuzz::as_text(bytes));
  } else {
    read_error_output(bytes);
  }
  return 0;
}
