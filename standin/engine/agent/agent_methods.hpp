// The agent's own chat and analysis task (AgentService.StartChat and StartAnalysis without a
// script): it reports what it reads and then its answer. The conversations and runs are
// agent_conversation_methods.hpp, the extracts pages/agent_extracts.hpp; the engine keeps no
// memory or outputs: those methods answer only what a script gives them.
#pragma once

#include <memory>
#include <string>

#include "kelvor/sidecar/v2/agent.pb.h"
#include "standin/engine/script/task_watch_script.hpp"

namespace wendle::standin {

// What a chat or analysis task does when the script gives it nothing else: two text events (what
// it reads, then the answer), the answer result for the command's request id (naming the
// conversation and run it belongs to and the revision it read), completion.
std::shared_ptr<const TaskScript> default_agent_task(
    const kelvor::sidecar::v2::AgentChatRequest& request, const std::string& conversation_id,
    const std::string& run_id);

}  // namespace wendle::standin
