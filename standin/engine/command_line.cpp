/*
 * Reads the arguments as pairs of option and value, after checking for the one option that stands
 * alone. No arguments give the default serve command, and a repeated option keeps its last value.
 */
#include "standin/engine/command_line.hpp"

#include <charconv>

namespace wendle::standin {

[[nodiscard]] base::Result<EngineCommand> parse_command_line(
    std::span<const std::string_view> arguments) {
  if (arguments.size() == 1 && arguments[0] == "--import-system-chinese-fonts") {
    return ImportFontsCommand{};
  }
  ServeCommand serve;
  for (std::size_t i = 0; i < arguments.size(); i += 2) {
    if (i + 1 >= arguments.size()) {
      return base::fail("missing value after " + std::string(arguments[i]));
    }
    std::string_view value = arguments[i + 1];
    if (arguments[i] == "--host") {
      serve.host = std::string(value);
    } else if (arguments[i] == "--port") {
      auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), serve.port);
      // Both checks are needed: 70000 overflows the 16-bit port and sets the error, while 80x
      // parses as 80 and only the end pointer shows the rest.
      if (error != std::errc() || end != value.data() + value.size()) {
        return base::fail("invalid port " + std::string(value));
      }
    } else {
      return base::fail("unknown argument " + std::string(arguments[i]));
    }
  }
  return serve;
}

}  // namespace wendle::standin
