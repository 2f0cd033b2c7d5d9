/*
 * Runs one text command against the shared MakerWorld and returns the answer as a string. The line
 * is cut at its first space into a name and a rest, and each handler parses the rest in its own
 * way, answering bad input with text that starts with "error".
 */
#include "control_commands.hpp"

#include <exception>

namespace wendle::standin::maker {
namespace {

std::string script_command(const std::string& text, MakerWorld& world) {
  try {
    // Parsing finishes before replace is called, so malformed JSON leaves the script as it was.
    world.script.replace(nlohmann::json::parse(text));
    return "ok";
  } catch (const std::exception& error) {
    return std::string("error ") + error.what();
  }
}

std::string token_command(const std::string& rest, MakerWorld& world) {
  const auto space = rest.find(' ');
  if (space == std::string::npos) return "error token <token> <account>";
  // With exceptions turned off, malformed JSON gives a discarded value, which is not an object and
  // is refused below. Only the first space separates, so the JSON may contain spaces.
  auto account = nlohmann::json::parse(rest.substr(space + 1), nullptr, false);
  if (!account.is_object()) return "error the account must be a JSON object";
  world.accounts.add_token(rest.substr(0, space), std::move(account));
  return "ok";
}

std::string order_command(const std::string& rest, MakerWorld& world) {
  const auto space = rest.find(' ');
  if (space == std::string::npos) return "error order <order id> <state>";
  if (!world.paid.set_order_state(rest.substr(0, space), rest.substr(space + 1)))
    return "error unknown order or state";
  return "ok";
}

}  // namespace

std::string run_control_command(const std::string& line, MakerWorld& world) {
  const auto space = line.find(' ');
  const std::string name = line.substr(0, space);
  const std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
  if (name == "script") return script_command(rest, world);
  if (name == "scan") return world.accounts.mark_scanned(rest) ? "ok" : "error unknown ticket";
  if (name == "token") return token_command(rest, world);
  if (name == "order") return order_command(rest, world);
  if (name == "log") return world.log.entries().dump();
  return "error unknown command";
}

}  // namespace wendle::standin::maker
