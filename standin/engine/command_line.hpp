// The engine's command line: serve ("--host" H "--port" P) or import the system's Chinese fonts.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "base/result.hpp"

namespace wendle::standin {

struct ServeCommand {
  std::string host = "127.0.0.1";
  std::uint16_t port = 0;  // 0: the system chooses
};

struct ImportFontsCommand {};

using EngineCommand = std::variant<ServeCommand, ImportFontsCommand>;

[[nodiscard]] base::Result<EngineCommand> parse_command_line(
    std::span<const std::string_view> arguments);

}  // namespace wendle::standin
