/*
 * Tells whether a client may still call its sidecar, by comparing its own number with the shared
 * counter, and whether a text may be a metadata value.
 */
#include "editor/sidecar/sidecar_client.hpp"

#include <algorithm>

#include "editor/sidecar/sidecar_errors.hpp"

namespace wendle::editor::sidecar {

[[nodiscard]] base::Result<> check_sidecar_instance(const SidecarClient& client) {
  if (client.instance_counter->load(std::memory_order_acquire) != client.instance_number)
    return base::fail(kInstanceChanged);
  return {};
}

base::Result<> check_sidecar_before_call(const SidecarClient& client) {
  if (auto current = check_sidecar_instance(client); !current) return current;
  if (!client.check_sidecar_alive) return {};
  client.check_sidecar_alive();
  // The callback returns nothing; a removal shows only in the counter, so it is read again.
  return check_sidecar_instance(client);
}

bool is_valid_metadata_value(std::string_view value) {
  return std::ranges::none_of(value, [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte < 32 && byte != '\t') || byte == 127;
  });
}

}  // namespace wendle::editor::sidecar
