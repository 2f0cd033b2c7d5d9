#include "editor/router/routes/conversion_routes.hpp"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/base64.hpp"
#include "editor/router/route_arguments.hpp"
#include "editor/router/route_completion.hpp"
#include "editor/router/route_operation.hpp"
#include "editor/router/routes/conversion_operations.hpp"
#include "editor/router/routes/task_route_steps.hpp"
#include "editor/sidecar/background_task_watch.hpp"
#include "protocol/messages/methods.hpp"

namespace wendle::editor::router {
namespace {

namespace v2 = protocol::v2;
using Conversion = v2::rpc::ConversionService;

constexpr std::string_view kStyleInvalid = "conversion_style_invalid";

// The Word style command takes files of up to 700,000 bytes; a decoded style above this bound is
// refused before it is held, whatever the caller sent.
constexpr std::size_t kStyleBytesLimit = 32 * 1024 * 1024;
// The longest Base64 text whose decoding can stay within the bound.
constexpr std::size_t kStyleTextLimit = (kStyleBytesLimit + 2) / 3 * 4;

// POST conversions: the Word request from the whole body, started as a task; the route answers
// the conversion's record as soon as the task carries one (in its start snapshot or a later
// event), and a detached watch follows the task from the start snapshot to its end.
RouteAnswer start_conversion(const sidecar::SidecarClient& client, const SessionRouteContext& route,
                             const v2::OperationContext& context) {
  auto command = codec::bridge_from_json<v2::DtoWordRequest>(route.body);
  if (!command) return base::fail(std::move(command.error()));
  const v2::StartConversionRequest request{.context = context, .command = std::move(*command)};
  auto task = start_watched_task<Conversion::StartConversion>(client, request, route.deadline,
                                                              /*return_on_conversion=*/true);
  if (!task) return base::fail(std::move(task.error()));
  if (client.background_pool) {
    const base::JsonValue& record = task->result;
    const auto task_id = record.is_object() ? record.find("taskId") : record.end();
    std::string conversion_task_id =
        task_id != record.end() && task_id->is_string() ? task_id->get<std::string>() : "";
    sidecar::watch_task_in_background(*client.background_pool, client, task->start,
                                      std::move(conversion_task_id));
  }
  return finish_recorded_route(client, route.snapshot, codec::reply_text_of_tree(task->result));
}

// The file a confirm or export-result names: the conversion of the path's task id on the route's
// snapshot, and the body's "fileId" and "sha256" (any strings, the empty one included).
base::Result<v2::ConversionFileRequest> file_request(const SessionRouteContext& route,
                                                     const v2::OperationContext& context,
                                                     std::string_view task_segment) {
  auto file_id = required_json_string(route.body, "fileId");
  if (!file_id) return base::fail(std::move(file_id.error()));
  auto sha256 = required_json_string(route.body, "sha256");
  if (!sha256) return base::fail(std::move(sha256.error()));
  return v2::ConversionFileRequest{
      .context = context,
      .task = v2::ConversionReference{.snapshot = route.snapshot,
                                      .conversion_id = std::string{task_segment}},
      .file_id = std::move(*file_id),
      .sha256 = std::move(*sha256),
  };
}

// The style document of the body's "data": strict standard Base64, at most kStyleBytesLimit bytes.
base::Result<std::vector<std::uint8_t>> style_content(const base::JsonValue& body) {
  auto data = required_json_string(body, "data");
  if (!data) return base::fail(std::move(data.error()));
  if (data->size() > kStyleTextLimit) return base::fail(kStyleInvalid);
  auto bytes = base::base64_decode(*data);
  if (!bytes || bytes->size() > kStyleBytesLimit) return base::fail(kStyleInvalid);
  return std::move(*bytes);
}

RouteAnswer import_style(const sidecar::SidecarClient& client, const SessionRouteContext& route,
                         const v2::OperationContext& context) {
  auto content = style_content(route.body);
  if (!content) return base::fail(std::move(content.error()));
  return finish_recorded_route(
      client, route.snapshot,
      route_conversion_import_style(client, context, std::move(*content), route.deadline));
}

// conversions/{taskId}/<action> with POST.
RouteAnswer task_action(const sidecar::SidecarClient& client, const SessionRouteContext& route,
                        const v2::OperationContext& context) {
  const std::string_view task_segment = route.rest[1];
  const std::string_view action = route.rest[2];
  if (action == "cancel") {
    return finish_recorded_route(
        client, route.snapshot,
        route_conversion_cancel(client, route.snapshot, task_segment, route.deadline));
  }
  if (action != "confirm" && action != "export-result") return rpc_not_found_error();
  auto file = file_request(route, context, task_segment);
  if (!file) return base::fail(std::move(file.error()));
  // The download changes nothing in the sidecar that a second send could repeat, so a failed
  // call is answered at once.
  if (action == "confirm") {
    return collect_route_stream<Conversion::ConfirmFile>(client, std::move(*file), route.snapshot,
                                                         route.deadline);
  }
  return finish_recorded_route(
      client, route.snapshot,
      route_conversion_record_export(client, std::move(*file), route.body, route.deadline));
}

}  // namespace

RouteAnswer route_conversion_requests(const sidecar::SidecarClient& client,
                                      const SessionRouteContext& route,
                                      const v2::OperationContext& context) {
  const auto rest = route.rest;
  if (route.method == "GET" && rest.size() == 3 && rest[0] == "conversions" &&
      rest[2] == "status") {
    return finish_recorded_route(
        client, route.snapshot,
        route_conversion_get(client, route.snapshot, rest[1], route.deadline));
  }
  if (route.method != "POST") return rpc_not_found_error();
  if (rest.size() == 3 && rest[0] == "conversions") return task_action(client, route, context);
  if (rest.size() == 1 && rest[0] == "conversion-styles")
    return import_style(client, route, context);
  if (rest.size() == 1 && rest[0] == "conversions") return start_conversion(client, route, context);
  return rpc_not_found_error();
}

}  // namespace wendle::editor::router
