#include "app/document_open/launch_picture.hpp"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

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
// The bounds of a drag projection's request: groups, targets in one group, bytes of a target id.
constexpr std::size_t kMostGroups = 8;
constexpr std::size_t kMostTargetsInGroup = 1000;
constexpr std::size_t kLongestTarget = 200;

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

// Every target the page model of a page names (its text units, images and graphics).
std::vector<std::string> targets_of(const base::JsonValue& model) {
  std::vector<std::string> targets;
  if (!model.is_object() || !model.contains("page")) return targets;
  const auto& page = model["page"];
  const std::pair<const char*, const char*> lists[] = {{"editable_text_units", "unit_id"},
                                                       {"editable_images", "element_id"},
                                                       {"editable_graphics", "id"}};
  for (const auto& [list, id] : lists) {
    if (!page.is_object() || !page.contains(list)) continue;
    const base::JsonValue* items = &page[list];
    if (items->is_object() && items->contains("items")) items = &(*items)["items"];
    if (!items->is_array()) continue;
    for (const auto& item : *items) {
      auto target = text_member(item, id);
      if (target && !target->empty() && target->size() <= kLongestTarget)
        targets.push_back(std::move(*target));
    }
  }
  return targets;
}

// The page's targets in as many groups as a drag projection takes, each as large as it may be:
// all of them on any page but the densest, whose rest the engine draws beneath them.
base::JsonValue groups_of(const std::vector<std::string>& targets) {
  auto groups = base::JsonValue::array();
  for (std::size_t from = 0; from < targets.size() && groups.size() < kMostGroups;
       from += kMostTargetsInGroup) {
    const auto to = std::min(targets.size(), from + kMostTargetsInGroup);
    auto ids = base::JsonValue::array();
    for (std::size_t i = from; i < to; ++i) ids.push_back(targets[i]);
    groups.push_back({{"key", "page-" + std::to_string(groups.size() + 1)}, {"targetIds", ids}});
  }
  return groups;
}

// The PNG bytes of a projection's layers, ordered by their `z` from the bottom.
base::Result<std::vector<std::string>> pictures_bottom_first(const base::JsonValue& layers) {
  if (!layers.is_array() || layers.empty()) return base::fail(kPictureUnreadable);
  std::vector<std::pair<std::int64_t, std::string>> stacked;
  for (const auto& layer : layers) {
    const auto png = text_member(layer, "png");
    if (!png || !layer.contains("z") || !layer["z"].is_number_integer())
      return base::fail(kPictureUnreadable);
    auto bytes = base::base64_decode(*png);
    if (!bytes) return base::fail(std::move(bytes.error()));
    stacked.emplace_back(layer["z"].get<std::int64_t>(), std::string(bytes->begin(), bytes->end()));
  }
  std::ranges::stable_sort(stacked, {}, &std::pair<std::int64_t, std::string>::first);
  std::vector<std::string> pictures;
  for (auto& [z, png] : stacked) pictures.push_back(std::move(png));
  return pictures;
}

// Page 1 as its drag projection: every target of the page in the groups, the rest of the page
// beneath them, so that the layers stacked are the page whatever the engine puts in which. The
// layers are drawn under the session's current view of its optional content, which the request
// names. A page without targets has no projection (nor much to wait for).
base::Result<std::vector<std::string>> page_one_layers(Application& app,
                                                       const types::EditorSession& session,
                                                       double scale) {
  using editor::router::session_route_path;
  auto layers = ask(app, "GET", session_route_path(session.session_id, {"optional-content"}));
  if (!layers) return base::fail(std::move(layers.error()));
  const auto view_revision = text_member(*layers, "viewRevision");
  if (!view_revision) return base::fail(kPictureUnreadable);
  auto model = ask(app, "GET", session_route_path(session.session_id, {"pages", "0"}));
  if (!model) return base::fail(std::move(model.error()));
  const auto targets = targets_of(*model);
  if (targets.empty()) return base::fail(kPictureUnreadable);
  const base::JsonValue body{{"revision", session.artifact_revision_id},
                             {"viewRevision", *view_revision},
                             {"page", 0},
                             {"scale", scale},
                             {"groups", groups_of(targets)}};
  auto drawn = ask(app, "POST", session_route_path(session.session_id, {"drag-layers"}), &body);
  if (!drawn) return base::fail(std::move(drawn.error()));
  return pictures_bottom_first((*drawn)["layers"]);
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
  auto layers = page_one_layers(app, session, *scale);
  if (!layers) return shell.end_launch_picture();
  shell.show_launch_picture(
      LaunchPicture{.layers = std::move(*layers), .pixels_per_point = *scale});
}

}  // namespace wendle::app
