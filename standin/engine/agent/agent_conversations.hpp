// The agent's conversations and runs, kept per editing session while the engine runs. A chat or
// analysis run is recorded as it starts, in the conversation it names when the session has it,
// else in the session's current conversation (made then when there is none); that conversation
// becomes the current one. When the run's task completes, its question and answer become two
// turns of the conversation; a run that fails or is cancelled leaves no turn. Conversations are
// numbered across the engine ("conversation-1", ...), and so are their turns ("event-1", ...).
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "kelvor/sidecar/v2/agent.pb.h"
#include "kelvor/sidecar/v2/models.pb.h"
#include "kelvor/sidecar/v2/tasks.pb.h"

namespace wendle::standin {

// What a run starts with.
struct AgentRunStart {
  std::string session_id;
  std::string run_id;
  std::string entry;  // "chat" or "analysis"
  std::string question;
  std::string artifact_revision_id;
  std::optional<std::string> conversation_id;  // the one the command names, if any
};

// Any thread.
class AgentConversations {
 public:
  // Records the run as running and answers the id of the conversation its turns go into.
  std::string begin_run(const AgentRunStart& start);
  // The task the run plays as; a run without one cannot be cancelled.
  void set_run_task(const std::string& session_id, const std::string& run_id,
                    const std::string& task_id);
  // The run's task ended with `final`: its end state, and on completion its two turns.
  void end_run(const std::string& session_id, const std::string& run_id,
               const kelvor::sidecar::v2::TaskSnapshot& final);

  // The session's conversations, the most recently changed first.
  kelvor::sidecar::v2::DtoEditorAgentConversationList list(const std::string& session_id) const;
  // A new, empty conversation, which becomes the session's current one.
  std::string create(const std::string& session_id);
  // The current conversation with its turns; a null id and no turns when there is none.
  kelvor::sidecar::v2::DtoEditorAgentConversationHistory current(
      const std::string& session_id) const;
  // One conversation of the session with its turns; none for an id the session does not have.
  std::optional<kelvor::sidecar::v2::DtoEditorAgentConversationHistory> history(
      const std::string& session_id, const std::string& conversation_id) const;
  // Deletes one conversation of the session (the current one too: then there is none); false for
  // an id the session does not have.
  bool remove(const std::string& session_id, const std::string& conversation_id);

  // The run's record; none for a run the session does not have.
  std::optional<kelvor::sidecar::v2::AgentRun> run(const std::string& session_id,
                                                   const std::string& run_id) const;
  // The task of a run that has not ended; none for an ended or unknown run.
  std::optional<std::string> running_task(const std::string& session_id,
                                          const std::string& run_id) const;

 private:
  struct Conversation {
    std::string title;
    double updated_at = 0;
    std::uint64_t created = 0;  // creation order, for conversations changed in the same instant
    std::vector<kelvor::sidecar::v2::DtoEditorAgentChatTurn> turns;
  };
  struct Run {
    AgentRunStart start;
    std::string conversation_id;
    std::optional<std::string> task_id;
    std::string status = "running";
    std::optional<std::string> error_code;
    std::string started_at;
    std::optional<std::string> finished_at;
  };
  struct Session {
    std::map<std::string, Conversation> conversations;
    std::optional<std::string> current;
    std::map<std::string, Run> runs;
  };

  std::string create_locked(Session& session);
  // The run of the session, with the lock held; none when either is unknown.
  const Run* find_run(const std::string& session_id, const std::string& run_id) const;
  Run* find_run(const std::string& session_id, const std::string& run_id);
  kelvor::sidecar::v2::DtoEditorAgentChatTurn new_turn(std::string role, std::string content,
                                                       const Run& run);
  static kelvor::sidecar::v2::DtoEditorAgentConversationHistory history_of(
      const std::string& conversation_id, const Conversation& conversation);

  mutable std::mutex mutex_;
  std::uint64_t conversation_count_ = 0;
  std::uint64_t event_count_ = 0;
  std::map<std::string, Session> sessions_;
};

}  // namespace wendle::standin
