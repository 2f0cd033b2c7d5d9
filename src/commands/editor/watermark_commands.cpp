#include "commands/editor/watermark_commands.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <string_view>
#include <utility>

#include "commands/command_frame.hpp"
#include "types/watermark_addition_request.hpp"
#include "types/watermark_request.hpp"

namespace wendle::commands {
namespace {

constexpr std::string_view kWatermarkRequestInvalid = "watermark_request_invalid";
constexpr std::string_view kResponseInvalid = "watermark_response_invalid";
constexpr std::string_view kCommandFailed = "watermark_command_failed";

// Every watermark step, analyses and similarity searches included: the router follows their tasks
// to the end within the one request.
constexpr std::chrono::seconds kWatermarkDeadline{180};
constexpr std::chrono::seconds kAdditionDeadline{15};

constexpr std::array<std::string_view, 5> kAdditionActions = {"cancel", "capabilities", "templates",
                                                              "save-template", "delete-template"};

constexpr bool is_id_character(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_';
}

// The watermark step's session id rule sets no upper bound on the length; the characters alone
// keep it to one path segment.
bool is_step_session_id(std::string_view id) {
  return !id.empty() && std::ranges::all_of(id, is_id_character);
}

// The request value without its "action" member, which goes into the path; `drop_nulls` removes
// the top-level members whose value is null (nested nulls stay). Fails when the value is not an
// object or holds no string "action".
base::Result<std::pair<std::string, base::JsonValue>> split_action(base::JsonValue value,
                                                                   bool drop_nulls) {
  if (!value.is_object()) return base::fail(kWatermarkRequestInvalid);
  const auto found = value.find("action");
  if (found == value.end() || !found->is_string()) return base::fail(kWatermarkRequestInvalid);
  std::string action = found->get<std::string>();
  value.erase(found);
  if (drop_nulls) {
    for (auto member = value.begin(); member != value.end();) {
      member = member->is_null() ? value.erase(member) : std::next(member);
    }
  }
  return std::pair{std::move(action), std::move(value)};
}

app::JsonResult post_step(const SidecarAccess& sidecar, std::string_view session_id,
                          std::string_view area,
                          const std::pair<std::string, base::JsonValue>& step,
                          std::chrono::seconds deadline) {
  // Not session_route_path: a watermark step's session id has no upper bound on its length. The
  // id's characters and the fixed action names keep each to one path segment.
  const std::string path =
      "/v1/editor/sessions/" + std::string{session_id} + "/" + std::string{area} + "/" + step.first;
  return json_reply(
      route_to_sidecar(
          sidecar, {.method = "POST", .path = path, .body = &step.second, .deadline = deadline}),
      kResponseInvalid);
}

app::JsonResult watermark_command_sidecar_call(const SidecarAccess& sidecar,
                                               std::string_view session_id,
                                               const types::WatermarkRequest& request) {
  if (!is_step_session_id(session_id)) return base::fail(kWatermarkRequestInvalid);
  auto step = split_action(types::encode_watermark_request_value(request), /*drop_nulls=*/true);
  if (!step) return base::fail(std::move(step.error()));
  return post_step(sidecar, session_id, "watermarks", *step, kWatermarkDeadline);
}

app::JsonResult watermark_addition_sidecar_call(const SidecarAccess& sidecar,
                                                std::string_view session_id,
                                                const types::WatermarkAdditionRequest& request) {
  if (!check_route_id(session_id, kWatermarkRequestInvalid))
    return base::fail(kWatermarkRequestInvalid);
  if (std::ranges::find(kAdditionActions, request.action) == kAdditionActions.end())
    return base::fail(kWatermarkRequestInvalid);
  auto step = split_action(types::RecordIo<types::WatermarkAdditionRequest>::to_value(request),
                           /*drop_nulls=*/false);
  if (!step) return base::fail(std::move(step.error()));
  return post_step(sidecar, session_id, "watermark-addition", *step, kAdditionDeadline);
}

}  // namespace

app::JsonResult editor_watermark_command(app::Application& app, app::EditorSidecarState& state,
                                         std::string session_id, types::WatermarkRequest request) {
  return run_task_body(app, kCommandFailed,
                       [sidecar = borrow_sidecar(app, state), session_id = std::move(session_id),
                        request = std::move(request)] {
                         return watermark_command_sidecar_call(sidecar, session_id, request);
                       });
}

app::JsonResult editor_watermark_addition(app::Application& app, app::EditorSidecarState& state,
                                          std::string session_id,
                                          types::WatermarkAdditionRequest request) {
  return run_task_body(app, kCommandFailed,
                       [sidecar = borrow_sidecar(app, state), session_id = std::move(session_id),
                        request = std::move(request)] {
                         return watermark_addition_sidecar_call(sidecar, session_id, request);
                       });
}

}  // namespace wendle::commands
