// The five methods that start a long-running task (AgentService.StartChat and StartAnalysis,
// ConversionService.StartConversion, WatermarkService.StartAnalyze and StartFindSimilar). Each is
// a changing call: it starts a task in the session of its context, answers the task's first
// snapshot and keeps a receipt naming the task under its request id, so that a client whose reply
// was lost finds the task through GetOperation. A repeated request id starts no second task: it
// gets the first start's answer. An agent chat or analysis is also a run of the session's
// conversations (agent_conversations.hpp).
#pragma once

#include <memory>

#include "standin/engine/agent/agent_conversations.hpp"
#include "standin/engine/calls/method_table.hpp"
#include "standin/engine/calls/operation_log.hpp"
#include "standin/engine/conversion/conversion_store.hpp"
#include "standin/engine/pages/agent_extracts.hpp"
#include "standin/engine/sessions/session_store.hpp"
#include "standin/engine/tasks/task_store.hpp"
#include "standin/engine/watermarks/watermark_methods.hpp"

namespace wendle::standin {

void add_task_start_methods(MethodTable& table, std::shared_ptr<const SessionStore> sessions,
                            std::shared_ptr<OperationLog> operations,
                            std::shared_ptr<TaskStore> tasks, WatermarkStores watermarks,
                            std::shared_ptr<AgentConversations> conversations,
                            std::shared_ptr<ConversionStore> word,
                            std::shared_ptr<AgentExtractStore> extracts);

}  // namespace wendle::standin
