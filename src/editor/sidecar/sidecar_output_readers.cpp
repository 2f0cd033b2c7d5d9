/*
 * Reads a started child's two output pipes, one function per pipe. Each gathers what the starter
 * waits for, sends it as soon as it is settled, and then goes on reading into a scratch buffer.
 * Without that second phase the pipe could fill up and block the child in a write.
 */
#include "editor/sidecar/sidecar_output_readers.hpp"

#include <array>

#include "base/utf8.hpp"
#include "editor/sidecar/unicode_text.hpp"
#include "platform/fd_io.hpp"

namespace wendle::editor::sidecar {
namespace {

constexpr std::size_t kBufferSize = 8192;

void drain(int fd) {
  std::array<char, kBufferSize> buffer;
  while (true) {
    auto got = platform::read_some(fd, buffer);
    if (!got || *got == 0) return;
  }
}

FirstLine read_first_line(int fd) {
  std::string line;
  std::array<char, kBufferSize> buffer;
  while (true) {
    auto got = platform::read_some(fd, buffer);
    if (!got) return base::fail(got.error());
    if (*got == 0) break;
    std::string_view chunk(buffer.data(), *got);
    std::size_t end = chunk.find('\n');
    if (end != std::string_view::npos) {
      line.append(chunk.substr(0, end + 1));
      break;
    }
    line.append(chunk);
    if (line.size() >= kFirstLineLimit) {
      // The limit can fall inside a character: if a three-byte one starts at offset 65535, the
      // line is cut back to 65535 bytes, so the check below does not fail on half a character.
      line.resize(complete_prefix_length(std::string_view(line).substr(0, kFirstLineLimit)));
      break;
    }
  }
  // Checked on the joined line, since a single read may end in the middle of a character.
  if (!base::is_valid_utf8(line)) return base::fail(kInvalidUtf8StreamText);
  return line;
}

}  // namespace

void read_sidecar_handshake_line(platform::UniqueFd stdout_pipe, OneShotSender<FirstLine> sender) {
  sender.send(read_first_line(stdout_pipe.get()));
  drain(stdout_pipe.get());
}

void read_sidecar_output(platform::UniqueFd stderr_pipe, OneShotSender<std::string> sender,
                         SidecarErrorOutput output) {
  std::array<char, kBufferSize> buffer;
  while (true) {
    auto got = platform::read_some(stderr_pipe.get(), buffer);
    if (!got) break;
    if (*got == 0) {
      output.finish();
      break;
    }
    if (!output.feed(std::string_view(buffer.data(), *got))) break;
  }
  sender.send(output.tail());
  drain(stderr_pipe.get());
}

}  // namespace wendle::editor::sidecar
