// The agent's conversation and run methods (AgentService ListConversations, CreateConversation,
// GetCurrent, GetHistory, DeleteConversation, GetRun, CancelRun) over the engine's conversation
// store (agent_conversations.hpp). Each needs a session the engine knows; a conversation or run
// the session does not have is NOT_FOUND "editor_resource_not_found" (field `item_id`), except
// for CancelRun, which answers `cancelled` false for a run that is unknown or has ended, and true
// once it has cancelled a running one's task.
#pragma once

#include <memory>

#include "standin/engine/agent/agent_conversations.hpp"
#include "standin/engine/calls/changing_method.hpp"
#include "standin/engine/calls/method_table.hpp"
#include "standin/engine/tasks/task_store.hpp"

namespace wendle::standin {

void add_agent_conversation_methods(MethodTable& table, const ChangingStores& changing,
                                    std::shared_ptr<AgentConversations> conversations,
                                    std::shared_ptr<TaskStore> tasks);

}  // namespace wendle::standin
