#include "standin/engine/task_start_methods.hpp"

#include <functional>
#include <string>

#include "kelvor/sidecar/v2/agent.pb.h"
#include "kelvor/sidecar/v2/conversion.pb.h"
#include "kelvor/sidecar/v2/watermarks.pb.h"
#include "standin/engine/agent/agent_grant_claim.hpp"
#include "standin/engine/agent/agent_methods.hpp"
#include "standin/engine/conversion/conversion_task.hpp"
#include "standin/engine/pages/agent_extracts.hpp"
#include "standin/engine/protocol/error_status.hpp"
#include "standin/engine/protocol/protocol_methods.hpp"
#include "standin/engine/protocol/protocol_services.hpp"

namespace wendle::standin {
namespace {

namespace v2 = kelvor::sidecar::v2;

struct TaskStores {
  std::shared_ptr<const SessionStore> sessions;
  std::shared_ptr<OperationLog> operations;
  std::shared_ptr<TaskStore> tasks;
  WatermarkStores watermarks;
  std::shared_ptr<AgentConversations> conversations;
  ConversionStores word;
  std::shared_ptr<AgentExtractStore> extracts;
};

// What a start that is carried out makes: the task's script, what hears of the task's end, what
// learns the new task's id, and what fills the start snapshot's payload (any may be empty).
struct TaskPlan {
  std::shared_ptr<const TaskScript> script;
  TaskEndHandler on_end;
  std::function<void(const std::string& task_id)> started;
  std::function<void(v2::TaskSnapshot&)> fill;
};

// What a task does that the script does not describe: a watermark analysis or similarity search
// is made on the document at its start.
std::shared_ptr<const TaskScript> default_task(const TaskStores& stores,
                                               const v2::WatermarkStartAnalyzeRequest& request) {
  return watermark_analysis_task(stores.watermarks, request);
}
std::shared_ptr<const TaskScript> default_task(
    const TaskStores& stores, const v2::WatermarkStartFindSimilarRequest& request) {
  return watermark_similar_task(stores.watermarks, request);
}

template <class Request>
TaskPlan plan_task(const TaskStores& stores, const std::string&, const Request& request,
                   const CallScript& script) {
  return TaskPlan{script.task ? script.task : default_task(stores, request), {}, {}, {}};
}

// A Word conversion the script does not describe is the engine's own: its start snapshot carries
// the queued record (so the shell answers the start at once), and its work then tells the task's
// events as they happen.
TaskPlan plan_task(const TaskStores& stores, const std::string&,
                   const v2::StartConversionRequest& request, const CallScript& script) {
  if (script.task) return TaskPlan{script.task, {}, {}, {}};
  auto record = queued_conversion(request, stores.word);
  TaskPlan plan;
  plan.script = std::make_shared<const TaskScript>();
  plan.fill = [record](v2::TaskSnapshot& snapshot) { *snapshot.mutable_conversion() = record; };
  plan.started = [stores, request, record](const std::string& task_id) {
    v2::TaskRef task;
    task.set_session_id(request.context().snapshot().session_id());
    task.set_task_id(task_id);
    auto playback = stores.tasks->playback(task);
    start_conversion_work(stores.word, request, record,
                          [playback](TaskWatchEvent event) { playback->append(std::move(event)); });
  };
  return plan;
}

// The script with each extract answer made real: its pages of the context's revision become the
// extract's PDF, whose page count, size and digest the answer then tells.
std::shared_ptr<const TaskScript> with_real_extracts(const TaskStores& stores,
                                                     const v2::SnapshotRef& snapshot,
                                                     std::shared_ptr<const TaskScript> script) {
  auto real = std::make_shared<TaskScript>(*script);
  for (auto& item : real->items) {
    auto* event = std::get_if<TaskWatchEvent>(&item);
    if (event && event->event.has_agent_result() && event->event.agent_result().has_case_2())
      stores.extracts->realise(snapshot, *event->event.mutable_agent_result()->mutable_case_2());
  }
  return real;
}

// An agent chat or analysis is a run of the session's conversations, under the command's request
// id (the shell's run id): recorded as it starts, with its question and answer kept once its task
// completes. Without a scripted task the engine's own answer names the run and its conversation.
TaskPlan plan_task(const TaskStores& stores, const std::string& method_key,
                   const v2::AgentChatRequest& request, const CallScript& script) {
  const auto& context = request.context();
  const auto& command = request.command();
  AgentRunStart start{
      context.snapshot().session_id(),
      command.request_id().empty() ? context.request_id() : command.request_id(),
      method_key.ends_with(".StartAnalysis") ? "analysis" : "chat",
      command.question(),
      context.snapshot().artifact_revision_id(),
      command.has_conversation_id() ? std::optional(command.conversation_id()) : std::nullopt};
  const std::string conversation_id = stores.conversations->begin_run(start);
  auto conversations = stores.conversations;
  TaskPlan plan;
  plan.script = script.task ? with_real_extracts(stores, context.snapshot(), script.task)
                            : default_agent_task(request, conversation_id, start.run_id);
  plan.on_end = [conversations, session = start.session_id, run = start.run_id](
                    const v2::TaskSnapshot& final) { conversations->end_run(session, run, final); };
  plan.started = [conversations, session = start.session_id,
                  run = start.run_id](const std::string& task_id) {
    conversations->set_run_task(session, run, task_id);
  };
  return plan;
}

// What the engine does as the task starts, before it answers: an agent run given a watermark-AI
// grant claims it at the shell's grant listener, as the real agent would; nothing for the others.
template <class Request>
void act_before_start(const Request&, const CallScript&) {}
void act_before_start(const v2::AgentChatRequest& request, const CallScript& script) {
  if (request.command().has_watermark_ai_grant())
    claim_agent_grant(request.command().watermark_ai_grant(), script.grant_claim);
}

// One start: refuses a request without request id or for an unknown session, answers a repeated
// request with the first start's answer, else starts the task and logs the operation. The task is
// planned only for a start that is carried out.
grpc::Status start_task(const TaskStores& stores, const std::string& method_key,
                        const v2::OperationContext& context, const std::string& request_bytes,
                        const std::function<TaskPlan()>& plan,
                        const std::function<void()>& before_start, v2::TaskSnapshot& reply) {
  if (context.request_id().empty()) {
    return refusal(grpc::StatusCode::INVALID_ARGUMENT, "the request carries no request id",
                   "editor_request_invalid", {}, "context.request_id");
  }
  const std::string& session_id = context.snapshot().session_id();
  if (!stores.sessions->summary(session_id)) {
    return refusal(grpc::StatusCode::NOT_FOUND, "no such session", "editor_session_not_found",
                   context.request_id());
  }
  OperationKey key{session_id, method_key, context.request_id()};
  auto begun = stores.operations->begin(key, request_bytes);
  if (!begun) return begun.error();
  if (*begun) {
    if ((*begun)->status.ok()) reply.ParseFromString((*begun)->reply);
    return (*begun)->status;
  }
  before_start();
  TaskPlan planned = plan();
  reply = stores.tasks->start(context, std::move(planned.script), std::move(planned.on_end),
                              planned.fill);
  if (planned.started) planned.started(reply.task_id());
  stores.operations->finish(key, OperationOutcome{grpc::Status::OK, reply.SerializeAsString(),
                                                  std::nullopt, std::nullopt, reply.task_id()});
  return grpc::Status::OK;
}

template <class Service, class Request>
void add_start_method(MethodTable& table, const char* method, const TaskStores& stores) {
  // "AgentService.StartChat": the method's key in the operation log.
  std::string key =
      std::string(Service::service_full_name()).substr(kProtocolPackage.size() + 1) + "." + method;
  table.emplace(
      path_of<Service>(method),
      scripted_method<Request, v2::TaskSnapshot>(
          [stores, key](const Request& request, const CallScript& script, v2::TaskSnapshot& reply) {
            return start_task(
                stores, key, request.context(), request.SerializeAsString(),
                [&] { return plan_task(stores, key, request, script); },
                [&request, &script] { act_before_start(request, script); }, reply);
          }));
}

}  // namespace

void add_task_start_methods(MethodTable& table, std::shared_ptr<const SessionStore> sessions,
                            std::shared_ptr<OperationLog> operations,
                            std::shared_ptr<TaskStore> tasks, WatermarkStores watermarks,
                            std::shared_ptr<AgentConversations> conversations,
                            std::shared_ptr<ConversionStore> word,
                            std::shared_ptr<AgentExtractStore> extracts) {
  ConversionStores word_stores{sessions, std::move(word)};
  const TaskStores stores{std::move(sessions),   std::move(operations),    std::move(tasks),
                          std::move(watermarks), std::move(conversations), std::move(word_stores),
                          std::move(extracts)};
  add_start_method<services::AgentService, v2::AgentChatRequest>(table, "StartChat", stores);
  add_start_method<services::AgentService, v2::AgentChatRequest>(table, "StartAnalysis", stores);
  add_start_method<services::ConversionService, v2::StartConversionRequest>(
      table, "StartConversion", stores);
  add_start_method<services::WatermarkService, v2::WatermarkStartAnalyzeRequest>(
      table, "StartAnalyze", stores);
  add_start_method<services::WatermarkService, v2::WatermarkStartFindSimilarRequest>(
      table, "StartFindSimilar", stores);
}

}  // namespace wendle::standin
