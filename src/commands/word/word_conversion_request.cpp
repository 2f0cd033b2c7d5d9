/*
 * Carries out one conversion action against the sidecar and returns the task it reports. The ids
 * and the action are checked first, then a client is obtained, the route built and the call sent,
 * and the reply parsed into a task. The action decides the route, the method and the body.
 */
#include "commands/word/word_conversion_request.hpp"

#include <optional>
#include <string>
#include <utility>

#include "commands/word/word_errors.hpp"
#include "commands/word/word_file_name.hpp"
#include "editor/router/session_route_path.hpp"
#include "editor/sidecar/output_ids.hpp"
#include "types/reply_errors.hpp"

namespace wendle::commands {
namespace {

// A task id is checked even before there is one: a start names the conversion "new".
constexpr std::string_view kNewTaskId = "new";

bool is_word_action(std::string_view action) {
  return action == "start" || action == "status" || action == "cancel";
}

// A start addresses the session's collection, ".../conversions", as no task exists yet; the others
// name task and action, so a status of task "t1" goes to ".../conversions/t1/status".
base::Result<std::string> conversion_path(std::string_view session_id, std::string_view task_id,
                                          std::string_view action) {
  if (action == "start") return editor::router::session_route_path(session_id, {"conversions"});
  return editor::router::session_route_path(session_id, {"conversions", task_id, action});
}

}  // namespace

base::Result<types::WordTask> request_word_conversion(const SidecarAccess& sidecar,
                                                      std::string_view session_id,
                                                      std::string_view task_id,
                                                      std::string_view action,
                                                      const types::WordRequest* request) {
  if (auto ids =
          editor::sidecar::validate_output_ids(session_id, task_id.empty() ? kNewTaskId : task_id);
      !ids)
    return base::fail(std::move(ids.error()));
  // Both checks stand before sidecar_client, so a malformed id or an unknown action never gets as
  // far as the sidecar.
  if (!is_word_action(action)) return base::fail(kConversionActionInvalid);
  auto client = sidecar_client(sidecar);
  if (!client) return base::fail(std::move(client.error()));
  auto path = conversion_path(session_id, task_id, action);
  if (!path) return base::fail(std::move(path.error()));

  base::JsonValue body = base::JsonValue::object();
  // Only a start carries the request, and without one it fails before anything is sent. A cancel
  // posts the empty object, and a status is a GET with no body.
  if (action == "start") {
    if (request == nullptr) return base::fail(kConversionRequestInvalid);
    body = types::RecordIo<types::WordRequest>::to_value(*request);
  }
  const bool status = action == "status";
  // The call refers to `body` by address, so `body` must stay alive and unchanged until send_route
  // returns.
  const RouteCall call{.method = status ? "GET" : "POST",
                       .path = *path,
                       .body = status ? nullptr : &body,
                       .deadline = kWordDeadline};
  auto task = record_reply(send_route(*client, call), &types::parse_word_task,
                           types::kConversionResponseInvalid);
  // The file names are settled in place, only on a task that was parsed, and before the caller
  // sees it; an error is returned as it came.
  if (task) settle_word_file_names(*task, sidecar.state, session_id);
  return task;
}

}  // namespace wendle::commands
