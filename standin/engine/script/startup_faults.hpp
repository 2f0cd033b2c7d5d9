// The misbehaviour a test asks of the stand-in at start-up, named in `KELVOR_STANDIN_FAULTS` as a
// comma-separated list of `name` or `name=value` items. Without the variable the stand-in behaves.
//
//   banner                 a line of text before the handshake
//   bad-json               a handshake line that is not JSON
//   wrong-version          protocolVersion "2.1"
//   array-form             the handshake as a seven-element array
//   port=N                 the handshake names port N (0, 70000, ...) instead of the real one
//   host=TEXT              the handshake names this host instead of 127.0.0.1
//   instance-id=TEXT       the handshake names this instance id (may be empty)
//   no-line-end            the handshake without its line feed
//   close-stdout           standard output is closed after the handshake
//   handshake-delay=MS     the handshake comes this much later
//   blank-line             a first line of white space only, and no handshake
//   invalid-utf8           a first line that is not UTF-8, and no handshake
//   exit-before-handshake  a line on standard error, then exit with status 3
//   stderr-flood=BYTES     about this many bytes of lines on standard error, then it is closed
//   leak-secret            the secret on standard error and as the first line of standard output
//   trace-lines            after the handshake, agent trace lines and others on standard error
//   ignore-stdin-eof       keeps running when standard input closes
//   linger-after-stop=MS   its server stopped, the process lives this much longer before it ends
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace wendle::standin {

inline constexpr const char* kStartupFaultsVariable = "KELVOR_STANDIN_FAULTS";

struct StartupFaults {
  bool banner = false;
  bool bad_json = false;
  bool wrong_version = false;
  bool array_form = false;
  std::optional<std::uint64_t> port;
  std::optional<std::string> host;
  std::optional<std::string> instance_id;
  bool no_line_end = false;
  bool close_stdout = false;
  std::chrono::milliseconds handshake_delay{0};
  bool blank_line = false;
  bool invalid_utf8 = false;
  bool exit_before_handshake = false;
  std::size_t stderr_flood_bytes = 0;
  bool leak_secret = false;
  bool trace_lines = false;
  bool ignore_stdin_eof = false;
  std::chrono::milliseconds linger_after_stop{0};
};

// An unknown name or a malformed value is an error, so a mistyped test fails loudly.
[[nodiscard]] base::Result<StartupFaults> parse_startup_faults(std::string_view text);

}  // namespace wendle::standin
