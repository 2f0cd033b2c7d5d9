#include "private_display.hpp"

#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <memory>

#include "base/random_bytes.hpp"
#include "platform/fd_io.hpp"
#include "platform/spawn_process.hpp"

namespace wendle::ui::testing {
namespace {

constexpr const char* kXvfb = "/usr/bin/Xvfb";
constexpr auto kReadyWithin = std::chrono::seconds(15);

// Appends `field` as the authority file spells a field: its length (two bytes, high first), then
// its bytes.
void append_field(std::string& out, std::string_view field) {
  out += static_cast<char>((field.size() >> 8) & 0xFF);
  out += static_cast<char>(field.size() & 0xFF);
  out += field;
}

// One entry of an X authority file for every display of this machine (family "wild", no address,
// no display number): the server reads its cookie from it, and the clients find it for whatever
// number the server takes.
std::string authority_entry(std::string_view cookie) {
  std::string entry = "\xFF\xFF";
  append_field(entry, "");
  append_field(entry, "");
  append_field(entry, "MIT-MAGIC-COOKIE-1");
  append_field(entry, cookie);
  return entry;
}

// The line Xvfb writes once it accepts connections: its display number.
base::Result<std::string> read_display_number(int fd) {
  const auto deadline = std::chrono::steady_clock::now() + kReadyWithin;
  std::string text;
  while (text.find('\n') == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return base::fail("display_not_started", "Xvfb named no display");
    pollfd ready{fd, POLLIN, 0};
    const int polled = ::poll(&ready, 1, static_cast<int>(left.count()));
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) continue;
    std::array<char, 64> buffer;
    auto got = platform::read_some(fd, buffer);
    if (!got || *got == 0)
      return base::fail("display_not_started", "Xvfb ended before naming its display");
    text.append(buffer.data(), *got);
  }
  text.resize(text.find('\n'));
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
    return base::fail("display_not_started", "Xvfb named no display number: " + text);
  return text;
}

}  // namespace

base::Result<PrivateDisplay> PrivateDisplay::start(int width, int height) {
  if (::access(kXvfb, X_OK) != 0) return base::fail("display_not_started", "no Xvfb");
  PrivateDisplay display;
  display.folder_ = std::make_unique<test::TempDir>();
  auto cookie = base::random_bytes(16);
  if (!cookie) return base::fail("display_not_started", cookie.error().code);
  display.cookie_.assign(cookie->begin(), cookie->end());
  {
    std::ofstream file(display.authority(), std::ios::binary);
    file << authority_entry(display.cookie_);
    if (!file.flush()) return base::fail("display_not_started", "the cookie was not written");
  }

  // -displayfd 1: Xvfb takes the first free number and writes it to its standard output once it
  // takes connections. -noreset: the last client to go does not reset the server under the next.
  // -r: no key repeats: on a loaded machine a key's release played by xdotool can come later than
  // the repeat delay, and a path typed into a file dialog then holds a letter many times over.
  platform::SpawnRequest request;
  request.program = kXvfb;
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  request.arguments = {"-displayfd", "1",   "-auth",    display.authority(),
                       "-nolisten",  "tcp", "-noreset", "-r",
                       "-screen",    "0",   screen};
  request.stdin_mode = platform::StdioMode::null;
  request.stderr_mode = platform::StdioMode::null;
  auto spawned = platform::spawn_process(request);
  if (!spawned) return base::fail("display_not_started", spawned.error().code);
  display.server_ = std::move(spawned->child);
  auto number = read_display_number(spawned->stdout_pipe.get());
  if (!number) return base::fail(std::move(number.error()));
  display.name_ = ":" + *number;
  return display;
}

}  // namespace wendle::ui::testing
