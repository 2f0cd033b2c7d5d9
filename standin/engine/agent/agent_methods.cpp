/*
 * Builds the fixed event sequence of an agent task: two text pieces, a result, then completion.
 * The ids in the result come from the arguments, so the answer can be traced back to its request,
 * conversation and run.
 */
#include "standin/engine/agent/agent_methods.hpp"

#include <string>
#include <utility>

#include "kelvor/sidecar/v2/agent.pb.h"

namespace wendle::standin {
namespace {

namespace v2 = kelvor::sidecar::v2;

constexpr std::string_view kAnswer = "The document has one page.";

TaskWatchEvent text_event(std::string text) {
  TaskWatchEvent item;
  item.event.mutable_text_delta()->set_text(std::move(text));
  return item;
}

}  // namespace

std::shared_ptr<const TaskScript> default_agent_task(const v2::AgentChatRequest& request,
                                                     const std::string& conversation_id,
                                                     const std::string& run_id) {
  auto script = std::make_shared<TaskScript>();
  script->items.emplace_back(text_event("Reading page 1. "));
  // The same constant feeds the streamed text and the result below, so the two agree on the
  // answer.
  script->items.emplace_back(text_event(std::string{kAnswer}));
  TaskWatchEvent result;
  // Case 1 is the form from which AgentConversations::end_run also copies source and output
  // references; none are set here.
  auto* answer = result.event.mutable_agent_result()->mutable_case_1();
  answer->set_kind("answer");
  answer->set_answer(std::string{kAnswer});
  answer->mutable_read_pages()->add_items(1);
  answer->set_request_id(request.command().request_id());
  answer->set_status("completed");
  answer->set_artifact_revision_id(request.context().snapshot().artifact_revision_id());
  answer->set_conversation_id(conversation_id);
  answer->set_run_id(run_id);
  script->items.emplace_back(std::move(result));
  // Completion goes last, after the result it concludes.
  TaskWatchEvent completed;
  completed.event.mutable_status()->set_state(v2::TASK_COMPLETED);
  script->items.emplace_back(std::move(completed));
  return script;
}

}  // namespace wendle::standin
