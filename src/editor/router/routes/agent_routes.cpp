/*
 * Serves the agent's session routes from a table that pairs each method and path shape with a
 * function. The entry point bundles client, route and operation context into one AgentCall, and
 * the matching row's function takes its identifier, body and deadline from there. Unary operations
 * and finished tasks end in recorded(), while extract preview and confirm collect a stream
 * instead. Handlers index path segments without checking, relying on the match to have fixed the
 * segment count first.
 */
#include "editor/router/routes/agent_routes.hpp"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <utility>

#include "editor/router/number_text.hpp"
#include "editor/router/route_arguments.hpp"
#include "editor/router/route_completion.hpp"
#include "editor/router/route_operation.hpp"
#include "editor/router/router_errors.hpp"
#include "editor/router/routes/agent_operations.hpp"
#include "editor/router/routes/task_route_steps.hpp"
#include "protocol/messages/methods.hpp"

namespace wendle::editor::router {
namespace {

namespace v2 = protocol::v2;
using Agent = v2::rpc::AgentService;

// Answered when a chat or analysis body is not a JSON object; a body that is an object but does
// not fit the command gets the converter's error.
constexpr std::string_view kAgentRequestInvalid = "agent_request_invalid";

// What every agent route is handed.
struct AgentCall {
  // The three members are references, so an AgentCall is good for the duration of one request and
  // must not be stored.
  const sidecar::SidecarClient& client;
  const SessionRouteContext& route;
  const v2::OperationContext& context;

  // Reads take the route's snapshot and changes the operation context; both use the route's
  // deadline.
  AgentRead read() const { return {client, route.snapshot, route.deadline}; }
  AgentChange change() const { return {client, context, route.deadline}; }
  // The identifier segment (the third), as it stands.
  std::string_view item() const { return route.rest[2]; }
  // An error in the reply is not returned early here: the whole result, good or bad, is handed to
  // the finishing step with the snapshot.
  RouteAnswer recorded(AgentReply reply) const {
    return finish_recorded_route(client, route.snapshot, std::move(reply));
  }
};

// The chat command of a chat or analysis body: null optional keys dropped, history turns cut to
// their role and content, then converted whole (which refuses any other key).
base::Result<v2::AgentChatCommand> chat_command(const base::JsonValue& body) {
  if (!body.is_object()) return base::fail(kAgentRequestInvalid);
  // Works on a copy, because the body is borrowed from the command and must stay as it was.
  base::JsonValue adjusted = body;
  for (std::string_view key : {"conversationId", "selection", "watermarkAiGrant", "pageNumber"}) {
    const auto member = adjusted.find(key);
    // {"selection": null} becomes a body without "selection". A null under a key that is not
    // listed stays in and is left to the conversion.
    if (member != adjusted.end() && member->is_null()) adjusted.erase(member);
  }
  if (const auto history = adjusted.find("history");
      history != adjusted.end() && history->is_array()) {
    for (auto& turn : *history) {
      // A turn that is no object is left as it is for the conversion to judge, as is a "history"
      // that is no array.
      if (!turn.is_object()) continue;
      base::JsonValue kept = base::JsonValue::object();
      for (std::string_view key : {"role", "content"}) {
        // {"role": "user", "content": "hi", "id": 7} is cut to role and content. A key the turn
        // lacks is not added, so the conversion still sees that it is absent.
        if (const auto member = turn.find(key); member != turn.end()) kept[key] = *member;
      }
      // Replaced only after both members have been copied out, since `member` points into the old
      // turn.
      turn = std::move(kept);
    }
  }
  return codec::bridge_from_json<v2::AgentChatCommand>(adjusted);
}

// POST agent/chat and agent/analysis: the task is started, followed to its end (its progress
// reaching the front end as task events) and its result is the answer. The request's deadline
// bounds the start only.
template <class Method>
RouteAnswer run_agent_task(const AgentCall& call) {
  // Converted before anything is started, so a malformed body leaves no task behind.
  auto command = chat_command(call.route.body);
  if (!command) return base::fail(std::move(command.error()));
  const v2::AgentChatRequest request{.context = call.context, .command = std::move(*command)};
  auto task = start_watched_task<Method>(call.client, request, call.route.deadline,
                                         /*return_on_conversion=*/false);
  if (!task) return base::fail(std::move(task.error()));
  // The task's result is a value tree, so it is turned into reply text first and then finished
  // like a unary reply.
  return call.recorded(codec::reply_text_of_tree(task->result));
}

// The confirm request of agent/extract/{outputId}/confirm and export-result: the body's "sha256"
// (any string, the empty one included) travels to the sidecar, which checks it.
base::Result<v2::AgentExtractConfirmRequest> extract_file(const AgentCall& call) {
  // Shared by confirm and export-result. Both have four segments, so the identifier that item()
  // reads is there.
  auto sha256 = required_json_string(call.route.body, "sha256");
  if (!sha256) return base::fail(std::move(sha256.error()));
  return v2::AgentExtractConfirmRequest{
      .context = call.context, .output_id = std::string{call.item()}, .sha256 = std::move(*sha256)};
}

RouteAnswer preview_extract(const AgentCall& call) {
  // Index 4 exists because the one row that leads here has five segments.
  // "agent/extract/o1/preview/12" gives page 12; text that does not parse as a 32-bit unsigned
  // number is refused before anything is sent.
  const auto page = parse_number_text<std::uint32_t>(call.route.rest[4]);
  if (!page) return base::fail(kSidecarRequestInvalid);
  v2::AgentExtractPreviewRequest request{
      .snapshot = call.route.snapshot, .output_id = std::string{call.item()}, .page_number = *page};
  return collect_route_stream<Agent::PreviewExtract>(call.client, std::move(request),
                                                     call.route.snapshot, call.route.deadline);
}

RouteAnswer confirm_extract(const AgentCall& call) {
  auto file = extract_file(call);
  if (!file) return base::fail(std::move(file.error()));
  // The file is the whole request here, whereas the export below wraps it together with a status.
  return collect_route_stream<Agent::ConfirmExtract>(call.client, std::move(*file),
                                                     call.route.snapshot, call.route.deadline);
}

RouteAnswer record_extract_export(const AgentCall& call) {
  // Reads "sha256" first, so a body that fails on it is answered before "status" is looked at.
  auto file = extract_file(call);
  if (!file) return base::fail(std::move(file.error()));
  return call.recorded(
      route_agent_record_extract_export(call.change(), std::move(*file), call.route.body));
}

// One route: its method, its number of segments after the session id, its second segment and,
// for four or five segments, its fourth; the first is always "agent", the third an identifier and
// the fifth the preview's page number.
struct AgentRoute {
  std::string_view method;
  // Counts "agent" itself: "agent/sessions" is 2 and "agent/runs/r7/cancel" is 4.
  std::size_t segments;
  std::string_view second;
  // Left empty in rows of two or three segments, where the match does not look at it.
  std::string_view fourth;
  // A plain function pointer: lambdas without captures convert to it, which lets the table be
  // constexpr.
  RouteAnswer (*serve)(const AgentCall&);
};

// No two rows agree in method, count, second and fourth segment, so at most one fits a request and
// the order is free, unlike in the session table. A row is reached through the top router only if
// that table has a matching agent row as well.
constexpr std::array kAgentRoutes = {
    AgentRoute{
        "GET",
        2,
        "sessions",
        {},
        [](const AgentCall& c) { return c.recorded(route_agent_list_conversations(c.read())); }},
    AgentRoute{"GET",
               2,
               "current",
               {},
               [](const AgentCall& c) { return c.recorded(route_agent_get_current(c.read())); }},
    AgentRoute{"GET",
               2,
               "memory",
               {},
               [](const AgentCall& c) { return c.recorded(route_agent_get_memory(c.read())); }},
    AgentRoute{
        "GET",
        3,
        "sessions",
        {},
        [](const AgentCall& c) { return c.recorded(route_agent_get_history(c.read(), c.item())); }},
    AgentRoute{
        "GET",
        3,
        "runs",
        {},
        [](const AgentCall& c) { return c.recorded(route_agent_get_run(c.read(), c.item())); }},
    AgentRoute{
        "GET",
        3,
        "outputs",
        {},
        [](const AgentCall& c) { return c.recorded(route_agent_get_output(c.read(), c.item())); }},
    AgentRoute{
        "GET", 4, "extract", "status",
        [](const AgentCall& c) { return c.recorded(route_agent_get_extract(c.read(), c.item())); }},
    AgentRoute{"GET", 5, "extract", "preview", &preview_extract},
    AgentRoute{"POST", 2, "chat", {}, &run_agent_task<Agent::StartChat>},
    AgentRoute{"POST", 2, "analysis", {}, &run_agent_task<Agent::StartAnalysis>},
    AgentRoute{
        "POST",
        2,
        "sessions",
        {},
        [](const AgentCall& c) { return c.recorded(route_agent_create_conversation(c.change())); }},
    AgentRoute{"POST",
               2,
               "memory",
               {},
               [](const AgentCall& c) {
                 return c.recorded(route_agent_update_memory(c.change(), c.route.body));
               }},
    AgentRoute{"POST", 4, "runs", "cancel",
               [](const AgentCall& c) {
                 // For "agent/runs/r7/cancel" the item is "r7"; "cancel" was already compared as
                 // the fourth segment.
                 return c.recorded(route_agent_cancel_run(c.change(), c.item()));
               }},
    AgentRoute{"POST", 4, "extract", "cancel",
               [](const AgentCall& c) {
                 return c.recorded(route_agent_cancel_extract(c.change(), c.item()));
               }},
    AgentRoute{"POST", 4, "extract", "confirm", &confirm_extract},
    AgentRoute{"POST", 4, "extract", "export-result", &record_extract_export},
    AgentRoute{"DELETE",
               3,
               "sessions",
               {},
               [](const AgentCall& c) {
                 return c.recorded(route_agent_delete_conversation(c.change(), c.item()));
               }},
};

bool matches(const AgentRoute& route, std::string_view method,
             std::span<const std::string_view> rest) {
  // The count is compared before any indexing. The smallest row has two segments, so rest[0] and
  // rest[1] exist once it agrees, and rest[3] is read only from four up. The third and fifth
  // segments are not compared; they are values for the handler.
  return route.method == method && route.segments == rest.size() && rest[0] == "agent" &&
         rest[1] == route.second && (rest.size() < 4 || rest[3] == route.fourth);
}

}  // namespace

RouteAnswer route_agent_requests(const sidecar::SidecarClient& client,
                                 const SessionRouteContext& route,
                                 const v2::OperationContext& context) {
  for (const AgentRoute& candidate : kAgentRoutes) {
    if (matches(candidate, route.method, route.rest))
      return candidate.serve(AgentCall{client, route, context});
  }
  // Reached when the session table names the agent module for a request that no row here fits.
  return rpc_not_found_error();
}

}  // namespace wendle::editor::router
