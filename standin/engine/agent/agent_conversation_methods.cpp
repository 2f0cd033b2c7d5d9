/*
 * Registers the agent conversation calls in a method table, as closures over shared stores. The
 * reads check the session first and then answer from the conversation store, while the changes are
 * registered through add_changing_method. Cancelling a run crosses two stores: the conversation
 * store names the running task, the task store finds that task's playback, and the playback is
 * told to cancel.
 */
#include "standin/engine/agent/agent_conversation_methods.hpp"

#include <string>

#include "kelvor/sidecar/v2/agent.pb.h"
#include "standin/engine/protocol/error_status.hpp"
#include "standin/engine/protocol/protocol_services.hpp"

namespace wendle::standin {
namespace {

namespace v2 = kelvor::sidecar::v2;
using AgentApi = services::AgentService;

// The reads return this before they touch the conversations, so an unknown session is told apart
// from an unknown item within a known one.
grpc::Status unknown_agent_session() {
  return refusal(grpc::StatusCode::NOT_FOUND, "no such session", "editor_session_not_found");
}

// `what` only completes the message, as in "no such run"; the status, the reason and the field
// name are the same for conversations and runs.
grpc::Status unknown_agent_item(const char* what) {
  return refusal(grpc::StatusCode::NOT_FOUND, std::string("no such ") + what,
                 "editor_resource_not_found", {}, "item_id");
}

// Captured by value in each handler: a copy adds an owner to each store rather than duplicating
// its contents, so the handlers stay valid after the local they were copied from is gone.
struct ConversationStores {
  std::shared_ptr<const SessionStore> sessions;
  std::shared_ptr<AgentConversations> conversations;
  std::shared_ptr<TaskStore> tasks;

  // Goes by the session id alone; nothing else in the reference is compared.
  bool knows(const v2::SnapshotRef& snapshot) const {
    return sessions->summary(snapshot.session_id()).has_value();
  }
};

void add_conversation_reads(MethodTable& table, const ConversationStores& stores) {
  table.emplace(path_of<AgentApi>("ListConversations"),
                typed_method<v2::AgentSessionRequest, v2::DtoEditorAgentConversationList>(
                    [stores](const v2::AgentSessionRequest& request, auto& reply) {
                      if (!stores.knows(request.snapshot())) return unknown_agent_session();
                      reply = stores.conversations->list(request.snapshot().session_id());
                      return grpc::Status::OK;
                    }));
  table.emplace(path_of<AgentApi>("GetCurrent"),
                typed_method<v2::AgentSessionRequest, v2::DtoEditorAgentConversationHistory>(
                    [stores](const v2::AgentSessionRequest& request, auto& reply) {
                      if (!stores.knows(request.snapshot())) return unknown_agent_session();
                      reply = stores.conversations->current(request.snapshot().session_id());
                      return grpc::Status::OK;
                    }));
  table.emplace(path_of<AgentApi>("GetHistory"),
                typed_method<v2::AgentItemRequest, v2::DtoEditorAgentConversationHistory>(
                    [stores](const v2::AgentItemRequest& request, auto& reply) {
                      if (!stores.knows(request.snapshot())) return unknown_agent_session();
                      auto found = stores.conversations->history(request.snapshot().session_id(),
                                                                 request.item_id());
                      // An empty result must be turned into a refusal before `*found` is read
                      // below.
                      if (!found) return unknown_agent_item("conversation");
                      reply = std::move(*found);
                      return grpc::Status::OK;
                    }));
  table.emplace(path_of<AgentApi>("GetRun"),
                typed_method<v2::AgentItemRequest, v2::AgentRun>(
                    [stores](const v2::AgentItemRequest& request, auto& reply) {
                      if (!stores.knows(request.snapshot())) return unknown_agent_session();
                      auto found = stores.conversations->run(request.snapshot().session_id(),
                                                             request.item_id());
                      if (!found) return unknown_agent_item("run");
                      reply = std::move(*found);
                      return grpc::Status::OK;
                    }));
}

// The changing calls keep receipts, so a repeated request id creates, deletes or cancels once.
void add_conversation_changes(MethodTable& table, const ChangingStores& changing,
                              const ConversationStores& stores) {
  add_changing_method<AgentApi, v2::AgentOperationRequest, v2::AgentConversationCreated>(
      table, "CreateConversation", changing, [stores](const v2::AgentOperationRequest& request) {
        v2::AgentConversationCreated created;
        created.set_conversation_id(
            stores.conversations->create(request.context().snapshot().session_id()));
        created.set_schema_version(1);
        return reply_only(std::move(created));
      });
  // The return type is spelled out because the two paths return different things, an
  // std::unexpected and a reply, and both have to convert to one outcome.
  add_changing_method<AgentApi, v2::AgentItemOperationRequest, v2::AgentDeleted>(
      table, "DeleteConversation", changing,
      [stores](const v2::AgentItemOperationRequest& request) -> ChangeOutcome<v2::AgentDeleted> {
        if (!stores.conversations->remove(request.context().snapshot().session_id(),
                                          request.item_id())) {
          // Deleting an absent conversation is an error rather than a reply with `deleted` false;
          // the refusal carries the request id of the call.
          return std::unexpected(detailed_refusal(
              grpc::StatusCode::NOT_FOUND, "no such conversation", "editor_resource_not_found",
              request.context().request_id(), "item_id"));
        }
        v2::AgentDeleted deleted;
        deleted.set_deleted(true);
        return reply_only(std::move(deleted));
      });
  add_changing_method<AgentApi, v2::AgentItemOperationRequest, v2::AgentCancelled>(
      table, "CancelRun", changing, [stores](const v2::AgentItemOperationRequest& request) {
        const std::string& session_id = request.context().snapshot().session_id();
        v2::AgentCancelled cancelled;
        // Stays false unless every step below succeeds. An item with no running task, a task with
        // no playback and a cancel() that returns false all give a normal reply saying false, not
        // an error.
        cancelled.set_cancelled(false);
        // The store's lock is not held here: the task's cancel reports the run's end to it.
        if (auto task_id = stores.conversations->running_task(session_id, request.item_id())) {
          // The conversation store yields only a task id, so it is paired with the session id
          // again to form the reference the task store looks up.
          v2::TaskRef task;
          task.set_session_id(session_id);
          task.set_task_id(*task_id);
          if (auto playback = stores.tasks->playback(task))
            cancelled.set_cancelled(playback->cancel());
        }
        return reply_only(std::move(cancelled));
      });
}

}  // namespace

// Adds to `table` and keeps shared ownership of the stores in the handlers, so the caller need not
// hold on to them.
void add_agent_conversation_methods(MethodTable& table, const ChangingStores& changing,
                                    std::shared_ptr<AgentConversations> conversations,
                                    std::shared_ptr<TaskStore> tasks) {
  // The session store is the one in `changing`, so the reads' session check and the changing calls
  // work from the same sessions.
  const ConversationStores stores{changing.sessions, std::move(conversations), std::move(tasks)};
  add_conversation_reads(table, stores);
  add_conversation_changes(table, changing, stores);
}

}  // namespace wendle::standin
