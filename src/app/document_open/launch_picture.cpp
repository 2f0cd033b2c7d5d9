#include "app/document_open/launch_picture.hpp"

#include <chrono>
#include <string>
#include <utility>

#include "app/application.hpp"
#include "app/sidecar/editor_sidecar_client.hpp"
#include "base/base64.hpp"
#include "editor/codec/sidecar_plans.hpp"
#include "editor/router/record_reply.hpp"
#include "editor/router/route_sidecar_request.hpp"
#include "editor/router/session_route_path.hpp"

namespace wendle::app {
namespace {

using namespace std::chrono_literals;
using editor::router::SidecarRouteRequest;

// A picture later than this is no longer ahead of the front end's own drawing.
constexpr auto kPictureDeadline = 5s;
constexpr std::string_view kPictureUnreadable = "launch_picture_unreadable";

base::Result<base::JsonValue> ask(Application& app, std::string_view method,
                                  const base::Result<std::string>& path,
                                  const base::JsonValue* body = nullptr) {
  if (!path) return base::fail(path.error());
  auto client = ensure_sidecar_client(app);
  if (!client) return base::fail(std::move(client.error()));
  return editor::router::value_reply(
      editor::router::route_sidecar_request(SidecarRouteRequest{.client = *client,
                                                                .method = method,
                                                                .path = *path,
                                                                .body = body,
                                                                .deadline = kPictureDeadline}),
      kPictureUnreadable);
}

std::optional<std::string> text_member(const base::JsonValue& value, const char* name) {
  if (!value.is_object() || !value.contains(name) || !value[name].is_string()) return std::nullopt;
  return value[name].get<std::string>();
}

// The drag layers of page 1 with no group: one layer, the whole page. The layers are drawn under
// the session's current view of its optional content, which the request names.
base::Result<std::string> page_one_png(Application& app, const types::EditorSession& session,
                                       double scale) {
  using editor::router::session_route_path;
  auto layers = ask(app, "GET", session_route_path(session.session_id, {"optional-content"}));
  if (!layers) return base::fail(std::move(layers.error()));
  const auto view_revision = text_member(*layers, "viewRevision");
  if (!view_revision) return base::fail(kPictureUnreadable);
  const base::JsonValue body{{"revision", session.artifact_revision_id},
                             {"viewRevision", *view_revision},
                             {"page", 0},
                             {"scale", scale},
                             {"groups", base::JsonValue::array()}};
  auto drawn = ask(app, "POST", session_route_path(session.session_id, {"drag-layers"}), &body);
  if (!drawn) return base::fail(std::move(drawn.error()));
  const auto& found = (*drawn)["layers"];
  if (!found.is_array() || found.size() != 1) return base::fail(kPictureUnreadable);
  const auto png = text_member(found[0], "png");
  if (!png) return base::fail(kPictureUnreadable);
  auto bytes = base::base64_decode(*png);
  if (!bytes) return base::fail(std::move(bytes.error()));
  return std::string(bytes->begin(), bytes->end());
}

}  // namespace

void prepare_launch_picture() {
  // The engine's replies are read under the plans of the carried schema, built on first use:
  // tens of milliseconds that would otherwise lie between the session's open and the picture.
  (void)editor::codec::sidecar_plans();
}

void show_launch_picture(Application& app, const types::EditorSession& session) {
  ShellPort& shell = app.shell();
  const auto scale = shell.launch_picture_scale();
  if (!scale) return;
  auto png = page_one_png(app, session, *scale);
  if (!png) return shell.end_launch_picture();
  shell.show_launch_picture(LaunchPicture{.png = std::move(*png), .pixels_per_point = *scale});
}

}  // namespace wendle::app
