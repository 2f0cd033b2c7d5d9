/*
 * Looks up one named argument in a call's payload and builds the text that reports a bad one. The
 * value found is borrowed from the payload, so it must not be used after the payload is gone.
 */
#include "base/command_args.hpp"

namespace wendle::base {

std::string invalid_args_text(std::string_view key, std::string_view command,
                              std::string_view message) {
  std::string out = "invalid args `";
  out += key;
  out += "` for command `";
  out += command;
  out += "`: ";
  out += message;
  return out;
}

namespace detail {

Result<const JsonValue*> find_argument(const InvokePayload& payload, std::string_view command,
                                       std::string_view key, bool optional) {
  // Static, so that the pointer returned for an absent optional argument stays valid.
  static const JsonValue kNull;
  const auto* json = std::get_if<JsonValue>(&payload.body);
  if (!json) {
    return fail("command " + std::string(command) + " expected a value for key " +
                std::string(key) + " but the IPC call used a bytes payload");
  }
  if (json->is_object()) {
    auto it = json->find(key);
    if (it != json->end()) return &*it;
  }
  // A JSON payload that is not an object also ends here, as if the key were absent.
  if (optional) return &kNull;
  return fail("command " + std::string(command) + " missing required key " + std::string(key));
}

}  // namespace detail
}  // namespace wendle::base
