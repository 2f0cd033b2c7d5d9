#include "editor/router/routes/watermark_ai_routes.hpp"

#include <string_view>
#include <utility>

#include "editor/router/route_completion.hpp"
#include "editor/router/route_operation.hpp"
#include "editor/router/routes/material_assembly.hpp"
#include "editor/router/routes/watermark_operations.hpp"
#include "editor/sidecar/finish_call.hpp"
#include "protocol/messages/methods.hpp"

namespace wendle::editor::router {
namespace {

namespace v2 = protocol::v2;
using WatermarkAi = v2::rpc::WatermarkAiService;

// The frozen material of a plan, or the advice already held for it, as the Begin stream delivers
// it. The stream changes nothing a second send could repeat, and a broken one is the caller's to
// ask again: a failure is answered at once, never looked up.
base::Result<codec::ReplyText> begin_material(const sidecar::SidecarClient& client,
                                              const SessionRouteContext& route,
                                              const v2::OperationContext& context) {
  auto command = codec::bridge_from_json<v2::AiBeginCommand>(route.body);
  if (!command) return base::fail(std::move(command.error()));
  auto prepared = sidecar::prepare_sidecar_call(
      client, v2::AiBeginRequest{.context = context, .command = std::move(*command)},
      route.deadline);
  if (!prepared) return base::fail(std::move(prepared.error()));
  auto stream = calls::call_server_streaming<WatermarkAi::Begin>(client.channel, *prepared);
  if (!stream) return base::fail(sidecar::failed_call_error(client, stream.error(), std::nullopt));
  MaterialAssembly material;
  for (;;) {
    auto read = stream->next();
    if (!read) return base::fail(sidecar::failed_call_error(client, read.error(), std::nullopt));
    if (!*read) break;
    if (auto current = sidecar::check_sidecar_instance(client); !current)
      return base::fail(std::move(current.error()));
    if (auto kept = material.accept(std::move(**read)); !kept)
      return base::fail(std::move(kept.error()));
  }
  auto reply = material.finish();
  if (!reply) return base::fail(std::move(reply.error()));
  return codec::reply_text_of_tree(*reply);
}

}  // namespace

RouteAnswer route_watermark_ai_requests(const sidecar::SidecarClient& client,
                                        const SessionRouteContext& route,
                                        const v2::OperationContext& context) {
  if (route.method != "POST" || route.rest.size() != 2 || route.rest[0] != "watermarks")
    return rpc_not_found_error();
  const std::string_view action = route.rest[1];
  const auto answer = [&](base::Result<codec::ReplyText> reply) {
    return finish_recorded_route(client, route.snapshot, std::move(reply));
  };
  if (action == "ai-prepare")
    return answer(
        run_watermark_call<WatermarkAi::Prepare>(client, context, route.body, route.deadline));
  // The inspection reads: it carries the route's snapshot alone, so a failure is never looked up.
  if (action == "ai-inspect")
    return answer(run_watermark_call<WatermarkAi::Inspect>(client, route.snapshot, route.body,
                                                           route.deadline));
  if (action == "ai-begin") return answer(begin_material(client, route, context));
  if (action == "ai-accept")
    return answer(
        run_watermark_call<WatermarkAi::Accept>(client, context, route.body, route.deadline));
  if (action == "ai-fail")
    return answer(
        run_watermark_call<WatermarkAi::Fail>(client, context, route.body, route.deadline));
  return rpc_not_found_error();
}

}  // namespace wendle::editor::router
