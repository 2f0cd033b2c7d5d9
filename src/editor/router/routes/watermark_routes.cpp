#include "editor/router/routes/watermark_routes.hpp"

#include <array>
#include <string_view>
#include <utility>

#include "editor/router/route_completion.hpp"
#include "editor/router/route_operation.hpp"
#include "editor/router/router_errors.hpp"
#include "editor/router/routes/task_route_steps.hpp"
#include "editor/router/routes/watermark_operations.hpp"
#include "protocol/messages/methods.hpp"

namespace wendle::editor::router {
namespace {

namespace v2 = protocol::v2;
using Watermark = v2::rpc::WatermarkService;

using Operation = base::Result<codec::ReplyText> (*)(const sidecar::SidecarClient&,
                                                     const v2::OperationContext&,
                                                     const base::JsonValue&,
                                                     std::chrono::nanoseconds);

struct UnaryAction {
  std::string_view name;
  Operation run;
};

// The actions that are one unary call each; "analyze" and "find-similar" start tasks.
constexpr std::array kUnaryActions = {
    UnaryAction{"cancel", &run_watermark_call<Watermark::Cancel, v2::OperationContext>},
    UnaryAction{"result", &run_watermark_call<Watermark::Result, v2::OperationContext>},
    UnaryAction{"seed-prepare", &run_watermark_call<Watermark::SeedPrepare, v2::OperationContext>},
    UnaryAction{"seed-confirm", &run_watermark_call<Watermark::SeedConfirm, v2::OperationContext>},
    UnaryAction{"similar-result",
                &run_watermark_call<Watermark::SimilarResult, v2::OperationContext>},
    UnaryAction{"keeps", &run_watermark_call<Watermark::Keeps, v2::OperationContext>},
    UnaryAction{"selection-confirm",
                &run_watermark_call<Watermark::SelectionConfirm, v2::OperationContext>},
    UnaryAction{"discard-removal",
                &run_watermark_call<Watermark::DiscardRemoval, v2::OperationContext>},
    UnaryAction{"prepare-removal",
                &run_watermark_call<Watermark::PrepareRemoval, v2::OperationContext>},
    UnaryAction{"remove", &run_watermark_call<Watermark::Remove, v2::OperationContext>},
    UnaryAction{"commit", &run_watermark_call<Watermark::Commit, v2::OperationContext>},
};

// analyze and find-similar: the whole body is the task's command; the task is started once (a
// lost start reply is settled through the operation record, never by a second start) and
// followed to its end, its events reaching the front end as "sidecar-task". The route's deadline
// bounds the start call only.
template <class Method>
RouteAnswer run_watermark_task(const sidecar::SidecarClient& client,
                               const SessionRouteContext& route,
                               const v2::OperationContext& context) {
  using Request = typename Method::Request;
  auto command = codec::bridge_from_json<CommandOf<Request>>(route.body);
  if (!command) return base::fail(std::move(command.error()));
  const Request request{.context = context, .command = std::move(*command)};
  auto task = start_watched_task<Method>(client, request, route.deadline,
                                         /*return_on_conversion=*/false);
  if (!task) return base::fail(std::move(task.error()));
  return finish_recorded_route(client, route.snapshot, codec::reply_text_of_tree(task->result));
}

// watermark-addition/{action}: the action segment, whatever its text, becomes the body's
// "action" (replacing one the body had); the codec then holds it to the five the dialog knows.
RouteAnswer run_addition(const sidecar::SidecarClient& client, const SessionRouteContext& route,
                         const v2::OperationContext& context, std::string_view action) {
  if (!route.body.is_object()) return base::fail(kSidecarRequestInvalid);
  base::JsonValue body = route.body;
  body["action"] = std::string{action};
  return finish_recorded_route(
      client, route.snapshot,
      run_watermark_call<Watermark::Addition>(client, context, body, route.deadline));
}

}  // namespace

RouteAnswer route_watermark_requests(const sidecar::SidecarClient& client,
                                     const SessionRouteContext& route,
                                     const v2::OperationContext& context) {
  if (route.method != "POST" || route.rest.size() != 2) return rpc_not_found_error();
  const std::string_view area = route.rest[0];
  const std::string_view action = route.rest[1];
  if (area == "watermark-addition") return run_addition(client, route, context, action);
  if (area != "watermarks") return rpc_not_found_error();
  if (action == "analyze")
    return run_watermark_task<Watermark::StartAnalyze>(client, route, context);
  if (action == "find-similar")
    return run_watermark_task<Watermark::StartFindSimilar>(client, route, context);
  for (const UnaryAction& unary : kUnaryActions) {
    if (unary.name == action) {
      return finish_recorded_route(client, route.snapshot,
                                   unary.run(client, context, route.body, route.deadline));
    }
  }
  return rpc_not_found_error();
}

}  // namespace wendle::editor::router
