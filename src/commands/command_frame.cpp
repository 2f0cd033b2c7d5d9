#include "commands/command_frame.hpp"

#include <memory>
#include <string>

#include "app/application.hpp"
#include "app/dispatch/run_in_own_job.hpp"
#include "app/sidecar/editor_sidecar_client.hpp"
#include "app/states/editor_sidecar_state.hpp"
#include "base/path_safe_id.hpp"
#include "editor/codec/bridge_limits.hpp"
#include "editor/router/route_sidecar_request.hpp"

namespace wendle::commands {
namespace {

// How deep a reply passed on to the front end may nest; the deepest JSON the codec writes is
// within it.
constexpr unsigned kReplyLevels = 128;
static_assert(editor::codec::kMaxJsonLevels <= kReplyLevels);

// Runs `body` on the pool and waits for its outcome; `failed_code` when the job ends without one.
template <class Outcome>
Outcome run_body_as_job(Application& app, std::string_view failed_code,
                        std::move_only_function<Outcome()> body) {
  std::optional<Outcome> result = app::run_in_own_job(app.workers(), std::move(body));
  if (!result) return base::fail(failed_code);
  return std::move(*result);
}

}  // namespace

base::Result<> check_route_id(std::string_view id, std::string_view code) {
  if (!base::is_path_safe_id(id)) return base::fail(code);
  return {};
}

editor::router::RouteAnswer send_route(const editor::sidecar::SidecarClient& client,
                                       const RouteCall& call) {
  return editor::router::route_sidecar_request(editor::router::SidecarRouteRequest{
      .client = client,
      .method = call.method,
      .path = call.path,
      .body = call.body,
      .range = call.range,
      .deadline = call.deadline,
  });
}

SidecarAccess borrow_sidecar(Application& app, app::EditorSidecarState& state) {
  return SidecarAccess{.state = state, .setup = app::sidecar_start_setup(app)};
}

base::Result<editor::sidecar::SidecarClient> sidecar_client(const SidecarAccess& sidecar) {
  return editor::sidecar::ensure_sidecar_client(sidecar.state, sidecar.setup);
}

editor::router::RouteAnswer route_to_sidecar(const SidecarAccess& sidecar, const RouteCall& call) {
  auto client = sidecar_client(sidecar);
  if (!client) return base::fail(std::move(client.error()));
  return send_route(*client, call);
}

JsonResult json_reply(editor::router::RouteAnswer answer, std::string_view response_invalid) {
  if (!answer) return base::fail(std::move(answer.error()));
  auto* reply = std::get_if<editor::router::JsonReply>(&*answer);
  if (reply == nullptr) return base::fail(response_invalid);
  // The text is not read again: it is known to be one JSON value of valid UTF-8 within the
  // nesting the front end accepts. Every JSON reply of the router is written by our own writer,
  // none is the sidecar's text passed on: either the codec walked a reply message (one value, or a
  // refusal; texts that are not UTF-8 refused; at most kMaxJsonLevels deep), or the router wrote a
  // small flat object of its own (health, shutdown, the session object) from decoded messages,
  // whose strings the protocol's decoding has already checked as UTF-8.
  return JsonText{std::move(reply->text)};
}

BytesResult bytes_reply(editor::router::RouteAnswer answer, std::string_view response_invalid) {
  if (!answer) return base::fail(std::move(answer.error()));
  auto* bytes = std::get_if<editor::router::ByteReply>(&*answer);
  if (bytes == nullptr) return base::fail(response_invalid);
  return std::move(*bytes);
}

std::vector<std::uint8_t> reply_bytes(editor::router::RouteReply reply) {
  if (auto* bytes = std::get_if<editor::router::ByteReply>(&reply)) return std::move(*bytes);
  const auto& text = std::get<editor::router::JsonReply>(reply).text;
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

JsonResult run_task_body(Application& app, std::string_view failed_code,
                         std::move_only_function<JsonResult()> body) {
  return run_body_as_job(app, failed_code, std::move(body));
}

BytesResult run_bytes_task_body(Application& app, std::string_view failed_code,
                                std::move_only_function<BytesResult()> body) {
  return run_body_as_job(app, failed_code, std::move(body));
}

}  // namespace wendle::commands
