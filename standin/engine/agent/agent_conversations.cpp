/*
 * Holds conversations and agent runs in memory, grouped by session behind one mutex, and builds
 * the protobuf replies that describe them. A run passes through begin_run, set_run_task and
 * end_run, matched by session id and run id in the latter two. Only end_run writes turns, so until
 * a run completes its question lives in the run record alone. The public methods take the lock and
 * the private helpers rely on it being held; the mutex is not recursive, so a public method must
 * not call another.
 */
#include "standin/engine/agent/agent_conversations.hpp"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <utility>

#include "base/utf8.hpp"

namespace wendle::standin {
namespace {

namespace v2 = kelvor::sidecar::v2;

constexpr std::string_view kUntitledConversation = "New conversation";
// A conversation is named after its first question, cut to this many characters.
constexpr std::size_t kConversationTitleChars = 40;
constexpr std::uint32_t kConversationSchemaVersion = 1;

// Seconds since the Unix epoch with their fraction, so that two changes within the same second can
// still be sorted by time.
double conversation_clock_seconds() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

// The time now in UTC as ISO 8601 ("2026-12-19T09:40:00Z"), as run records give it.
std::string conversation_time_text() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
  // gmtime_r fills the caller's own buffer, where gmtime would share a static one with other
  // threads.
  gmtime_r(&now, &utc);
  // The sample text sizes the buffer: 20 characters and the terminating null make 21 bytes, just
  // what the format writes for a four-digit year.
  char text[sizeof "2026-12-19T09:40:00Z"];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

// Counts code points, not bytes, so the cut cannot split a UTF-8 sequence. A question of 40
// characters is kept whole; one of 41 becomes its first 40 and an ellipsis. An empty question
// gives the untitled name.
std::string conversation_title_of(const std::string& question) {
  const std::u32string characters = base::utf8_code_points(question);
  std::string title;
  for (std::size_t index = 0; index < characters.size() && index < kConversationTitleChars; ++index)
    base::append_utf8(title, characters[index]);
  if (characters.size() > kConversationTitleChars) title += "…";
  return title.empty() ? std::string{kUntitledConversation} : title;
}

// What the run answered: the text of its result, else the text its events streamed.
std::string agent_answer_text(const v2::TaskSnapshot& final) {
  // An unset result reads as the default message, whose case is VALUE_NOT_SET, so it needs no
  // check of its own before the switch.
  const auto& result = final.agent_result();
  switch (result.value_case()) {
    case v2::EditorAgentChatResultChoice::kCase1:
      return result.case_1().answer();
    case v2::EditorAgentChatResultChoice::kCase2:
      // Presence is tested rather than content: an answer that is present but empty is returned as
      // it is, and only an absent one falls back to the streamed text.
      if (result.case_2().has_answer()) return result.case_2().answer();
      break;
    case v2::EditorAgentChatResultChoice::kCase3:
      if (result.case_3().has_answer()) return result.case_3().answer();
      break;
    case v2::EditorAgentChatResultChoice::VALUE_NOT_SET:
      break;
  }
  return final.text();
}

// Any state but completed and cancelled counts as failed, so a run that reaches end_run never
// keeps the status "running".
std::string_view run_status_of(v2::TaskState state) {
  switch (state) {
    case v2::TASK_COMPLETED:
      return "completed";
    case v2::TASK_CANCELLED:
      return "cancelled";
    default:
      return "failed";
  }
}

// The choice message stands for a nullable string: case 2 holds the value and case 1 is null.
// Calling the mutable accessor is enough to select case 1, though nothing is written into it.
void set_nullable(v2::DtoEditorFontAssetPostscriptNameChoice& field,
                  const std::optional<std::string>& value) {
  if (value) {
    field.set_case_2(*value);
  } else {
    field.mutable_case_1();
  }
}

}  // namespace

std::string AgentConversations::begin_run(const AgentRunStart& start) {
  std::lock_guard lock(mutex_);
  // Indexing creates the session's entry on its first run, whereas the reading methods use find
  // and leave unknown sessions out of the map.
  Session& session = sessions_[start.session_id];
  std::string conversation_id;
  // A named conversation the session does not have is no error here: the run falls through to the
  // current one or to a new one, and the caller learns which from the returned id.
  if (start.conversation_id && session.conversations.contains(*start.conversation_id)) {
    conversation_id = *start.conversation_id;
  } else if (session.current) {
    conversation_id = *session.current;
  } else {
    conversation_id = create_locked(session);
  }
  session.current = conversation_id;
  Run run{start, conversation_id};
  run.started_at = conversation_time_text();
  // A run id used again in the same session replaces the earlier record, along with its task,
  // status and end time.
  session.runs.insert_or_assign(start.run_id, std::move(run));
  return conversation_id;
}

void AgentConversations::set_run_task(const std::string& session_id, const std::string& run_id,
                                      const std::string& task_id) {
  std::lock_guard lock(mutex_);
  // A run the session does not have is ignored.
  if (Run* run = find_run(session_id, run_id)) run->task_id = task_id;
}

void AgentConversations::end_run(const std::string& session_id, const std::string& run_id,
                                 const v2::TaskSnapshot& final) {
  std::lock_guard lock(mutex_);
  Run* found = find_run(session_id, run_id);
  // Past this check the session is known to exist, so the lookup with `at` further down cannot
  // throw.
  if (!found) return;
  Run& run = *found;
  // Status and end time are recorded before the early returns below, so failed and cancelled runs
  // are closed too, as are runs whose conversation was deleted.
  run.status = run_status_of(final.state());
  run.finished_at = conversation_time_text();
  if (final.state() == v2::TASK_FAILED && final.has_error())
    run.error_code = final.error().reason_code();
  // Leaves the conversation's title and change time alone, so a failed or cancelled run does not
  // move it up in the list.
  if (final.state() != v2::TASK_COMPLETED) return;
  // A conversation deleted while the run went on keeps nothing of it.
  auto& conversations = sessions_.at(session_id).conversations;
  auto conversation = conversations.find(run.conversation_id);
  if (conversation == conversations.end()) return;
  auto& turns = conversation->second.turns;
  // Must come before the turns are added, since an empty turn list is what marks the first
  // question. Later questions do not rename the conversation.
  if (turns.empty()) conversation->second.title = conversation_title_of(run.start.question);
  turns.push_back(new_turn("user", run.start.question, run));
  v2::DtoEditorAgentChatTurn answer = new_turn("assistant", agent_answer_text(final), run);
  // Only the assistant's turn names the run; the user's turn goes without.
  answer.set_run_id(run_id);
  // References are copied from a case 1 result only, and each list is set on the turn only when
  // the result has it.
  if (final.agent_result().has_case_1()) {
    const auto& result = final.agent_result().case_1();
    if (result.has_source_refs()) {
      answer.mutable_source_refs()->mutable_items()->CopyFrom(result.source_refs().items());
    }
    if (result.has_output_refs()) {
      answer.mutable_output_refs()->mutable_items()->CopyFrom(result.output_refs().items());
    }
  }
  turns.push_back(std::move(answer));
  conversation->second.updated_at = conversation_clock_seconds();
}

v2::DtoEditorAgentConversationList AgentConversations::list(const std::string& session_id) const {
  std::lock_guard lock(mutex_);
  v2::DtoEditorAgentConversationList out;
  // Marks the list as present even when it stays empty, which is also what an unknown session
  // gets.
  out.mutable_sessions();
  out.set_schema_version(kConversationSchemaVersion);
  auto session = sessions_.find(session_id);
  if (session == sessions_.end()) return out;
  // Sorts pointers into the map rather than copies of conversations with all their turns. They
  // stay valid because the lock is held until the reply is built.
  std::vector<std::pair<const std::string*, const Conversation*>> order;
  for (const auto& [id, conversation] : session->second.conversations)
    order.emplace_back(&id, &conversation);
  std::ranges::sort(order, [](const auto& a, const auto& b) {
    if (a.second->updated_at != b.second->updated_at)
      return a.second->updated_at > b.second->updated_at;
    // With equal change times the later creation comes first, so "conversation-3" is listed before
    // "conversation-2".
    return a.second->created > b.second->created;
  });
  for (const auto& [id, conversation] : order) {
    auto* item = out.mutable_sessions()->add_items();
    item->set_conversation_id(*id);
    item->set_updated_at(conversation->updated_at);
    item->set_title(conversation->title);
  }
  return out;
}

std::string AgentConversations::create(const std::string& session_id) {
  std::lock_guard lock(mutex_);
  Session& session = sessions_[session_id];
  std::string id = create_locked(session);
  session.current = id;
  return id;
}

v2::DtoEditorAgentConversationHistory AgentConversations::current(
    const std::string& session_id) const {
  std::lock_guard lock(mutex_);
  auto session = sessions_.find(session_id);
  if (session != sessions_.end() && session->second.current) {
    const std::string& id = *session->second.current;
    // The lookup cannot miss: `current` is only set to an id just created or just found in the
    // session, and remove clears it when that conversation goes.
    return history_of(id, session->second.conversations.at(id));
  }
  v2::DtoEditorAgentConversationHistory none;
  none.mutable_conversation_id()->mutable_case_1();
  none.mutable_messages();
  none.set_schema_version(kConversationSchemaVersion);
  return none;
}

std::optional<v2::DtoEditorAgentConversationHistory> AgentConversations::history(
    const std::string& session_id, const std::string& conversation_id) const {
  std::lock_guard lock(mutex_);
  auto session = sessions_.find(session_id);
  if (session == sessions_.end()) return std::nullopt;
  auto conversation = session->second.conversations.find(conversation_id);
  if (conversation == session->second.conversations.end()) return std::nullopt;
  return history_of(conversation_id, conversation->second);
}

bool AgentConversations::remove(const std::string& session_id, const std::string& conversation_id) {
  std::lock_guard lock(mutex_);
  auto session = sessions_.find(session_id);
  if (session == sessions_.end() || !session->second.conversations.erase(conversation_id))
    return false;
  // An empty optional never equals an id, so this needs no check for a missing current
  // conversation. Runs of the deleted conversation keep their records; end_run copes with the
  // missing conversation.
  if (session->second.current == conversation_id) session->second.current.reset();
  return true;
}

std::optional<v2::AgentRun> AgentConversations::run(const std::string& session_id,
                                                    const std::string& run_id) const {
  std::lock_guard lock(mutex_);
  const Run* found = find_run(session_id, run_id);
  if (!found) return std::nullopt;
  const Run& run = *found;
  v2::AgentRun out;
  out.set_id(run_id);
  out.set_session_id(session_id);
  out.set_entry(run.start.entry);
  out.set_config_version(1);
  out.set_status(run.status);
  set_nullable(*out.mutable_error_code(), run.error_code);
  out.set_started_at(run.started_at);
  set_nullable(*out.mutable_finished_at(), run.finished_at);
  return out;
}

std::optional<std::string> AgentConversations::running_task(const std::string& session_id,
                                                            const std::string& run_id) const {
  std::lock_guard lock(mutex_);
  const Run* run = find_run(session_id, run_id);
  // The end time doubles as the mark that a run has ended, whatever its final status.
  if (!run || run->finished_at) return std::nullopt;
  // Also empty for a run that has begun but has not yet been given its task.
  return run->task_id;
}

// The pointer leads into the session's map, so it may be used only while the caller holds the
// lock.
const AgentConversations::Run* AgentConversations::find_run(const std::string& session_id,
                                                            const std::string& run_id) const {
  auto session = sessions_.find(session_id);
  if (session == sessions_.end()) return nullptr;
  auto run = session->second.runs.find(run_id);
  return run == session->second.runs.end() ? nullptr : &run->second;
}

AgentConversations::Run* AgentConversations::find_run(const std::string& session_id,
                                                      const std::string& run_id) {
  // Casting const away is sound because this overload runs on a non-const object, so the run
  // itself is not const.
  return const_cast<Run*>(std::as_const(*this).find_run(session_id, run_id));
}

// Adds the conversation but does not make it current; begin_run and create do that. The counter
// only grows, so the id of a deleted conversation is not given out again, and the same number
// serves as the creation order.
std::string AgentConversations::create_locked(Session& session) {
  std::string id = "conversation-" + std::to_string(++conversation_count_);
  Conversation conversation;
  conversation.title = std::string{kUntitledConversation};
  conversation.updated_at = conversation_clock_seconds();
  conversation.created = conversation_count_;
  session.conversations.emplace(id, std::move(conversation));
  return id;
}

// Advances the shared event counter, so the order of calls sets the numbering: in a fresh store
// the first question is "event-1" and its answer "event-2".
v2::DtoEditorAgentChatTurn AgentConversations::new_turn(std::string role, std::string content,
                                                        const Run& run) {
  v2::DtoEditorAgentChatTurn turn;
  turn.set_role(std::move(role));
  turn.set_content(std::move(content));
  turn.set_event_id("event-" + std::to_string(++event_count_));
  turn.mutable_artifact_revision_id()->set_case_2(run.start.artifact_revision_id);
  return turn;
}

v2::DtoEditorAgentConversationHistory AgentConversations::history_of(
    const std::string& conversation_id, const Conversation& conversation) {
  v2::DtoEditorAgentConversationHistory out;
  out.mutable_conversation_id()->set_case_2(conversation_id);
  // Taken before the loop so that the message list is present even for a conversation without
  // turns.
  auto* messages = out.mutable_messages();
  for (const auto& turn : conversation.turns) *messages->add_items() = turn;
  out.set_schema_version(kConversationSchemaVersion);
  return out;
}

}  // namespace wendle::standin
