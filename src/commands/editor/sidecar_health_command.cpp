#include "commands/editor/sidecar_health_command.hpp"

#include <string_view>
#include <utility>

#include "app/states/editor_sidecar_state.hpp"
#include "commands/editor/exited_sidecar_removal.hpp"
#include "editor/sidecar/sidecar_errors.hpp"
#include "types/editor_sidecar_health.hpp"

namespace wendle::commands {
namespace {

constexpr std::string_view kHealthInvalid = "sidecar_health_invalid";

base::Result<types::EditorSidecarHealth> ask_health(const editor::sidecar::SidecarClient& client) {
  auto answer =
      send_route(client, {.method = "GET", .path = "/v1/health", .deadline = kGetDeadline});
  auto health =
      record_reply(std::move(answer), &types::parse_editor_sidecar_health, kHealthInvalid);
  if (!health) return base::fail(std::move(health.error()));
  if (health->status != "ok" || health->protocol_version != "2.0" ||
      health->instance_id != client.handshake.instance_id) {
    return base::fail(editor::sidecar::kHealthIdentityMismatch);
  }
  return std::move(*health);
}

}  // namespace

JsonResult editor_sidecar_health(Application& app, app::EditorSidecarState& state) {
  // A dead sidecar is cleared away (and reported) before a client is asked for: asking would put
  // a new sidecar in its place, and the health of that one says nothing of the sessions lost.
  auto removed = remove_if_exited(app, state);
  if (!removed) return base::fail(std::move(removed.error()));
  if (*removed) return base::fail(editor::sidecar::kUnavailable);

  auto client = sidecar_client(borrow_sidecar(app, state));
  if (!client) return base::fail(std::move(client.error()));
  auto health = ask_health(*client);
  if (!health) {
    if (auto cleared = remove_if_exited(app, state, client->handshake.instance_id); !cleared)
      return base::fail(std::move(cleared.error()));
    return base::fail(std::move(health.error()));
  }
  return record_json(*health);
}

}  // namespace wendle::commands
