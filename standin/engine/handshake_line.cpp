/*
 * Builds the startup line as compact JSON, an object or an array with the same seven values in the
 * same order, after letting the faults replace single values.
 */
#include "standin/engine/handshake_line.hpp"

#include <nlohmann/json.hpp>

namespace wendle::standin {

std::string handshake_line(const std::string& instance_id, std::uint16_t port,
                           const StartupFaults& faults) {
  // Returned before the other faults are looked at; the unquoted grpc is what keeps it from
  // parsing.
  if (faults.bad_json) return "{\"protocolVersion\": \"2.0\", \"transport\": grpc\n";
  std::string version = faults.wrong_version ? "2.1" : "2.0";
  std::string instance = faults.instance_id.value_or(instance_id);
  std::string host = faults.host.value_or("127.0.0.1");
  std::uint64_t declared_port = faults.port.value_or(port);
  nlohmann::ordered_json value;
  if (faults.array_form) {
    value = nlohmann::ordered_json::array(
        {version, "grpc", "2", "kelvor.sidecar.v2", instance, host, declared_port});
  } else {
    value = {{"protocolVersion", version}, {"transport", "grpc"},
             {"httpVersion", "2"},         {"apiPackage", "kelvor.sidecar.v2"},
             {"instanceId", instance},     {"host", host},
             {"port", declared_port}};
  }
  // With `replace`, invalid UTF-8 in the instance id or host becomes U+FFFD, where the default
  // handler would throw.
  std::string line = value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  if (!faults.no_line_end) line.push_back('\n');
  return line;
}

}  // namespace wendle::standin
