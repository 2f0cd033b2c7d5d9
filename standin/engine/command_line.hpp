// The engine's command line: serve ("--host" H "--port" P) or import the system's Chinese fonts.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace wendle::standin {

struct ServeCommand {
  std::string host = "127.0.0.1";
  std::uint16_t port = 0;  // 0: the system chooses
};

struct ImportFontsCommand {};

using EngineCommand = std::variant<ServeCommand, ImportFontsCommand>;

std::expected<EngineCommand, std::string> parse_command_line(
    std::span<const std::string_view> arguments);

}  // namespace wendle::standin
