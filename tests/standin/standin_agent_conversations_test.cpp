// The stand-in engine's agent conversations and runs: a chat's question and answer kept in the
// session's current conversation, conversations created, read and deleted, a running chat
// cancelled, and a scripted reply still answering in the store's place.
#include <gtest/gtest.h>

#include "kelvor/sidecar/v2/agent.grpc.pb.h"
#include "kelvor/sidecar/v2/sessions.grpc.pb.h"
#include "kelvor/sidecar/v2/tasks.grpc.pb.h"
#include "tests/standin/standin_test_client.hpp"

namespace wendle::editor::sidecar {
namespace {

using namespace std::chrono_literals;
namespace pb = kelvor::sidecar::v2;

class StandInAgentConversations : public test_support::StandInClientTest {
 protected:
  void start(const std::string& script = {}) {
    start_engine(script);
    pb::CreateBlankRequest request;
    request.set_request_id("blank-1");
    auto status = call<pb::SessionService>("CreateBlank", context().get(), request, &session_);
    // ASSERT_ needs a function that returns void and leaves only that function, so the test body
    // goes on after a failure here. The helpers that return a value use EXPECT_ instead.
    ASSERT_TRUE(status.ok()) << status.error_message();
  }

  // session_ is not changed after start(), so requests made before and after a chat carry the same
  // snapshot.
  pb::SnapshotRef snapshot() const { return test_support::snapshot_of(session_); }

  // The request id marks the operation: a second create() with "create-1" answers the first one's
  // conversation. Give every new operation in a test an id of its own.
  pb::OperationContext operation(const std::string& request_id) const {
    pb::OperationContext out;
    out.set_request_id(request_id);
    *out.mutable_snapshot() = snapshot();
    return out;
  }

  // Starts a chat whose run id is `run_id`, in `conversation_id` when given.
  pb::TaskSnapshot start_chat(const std::string& run_id, const std::string& question,
                              std::optional<std::string> conversation_id = std::nullopt) {
    pb::AgentChatRequest request;
    *request.mutable_context() = operation(run_id);
    // The run id goes in twice, as the operation's request id and as the command's. The same
    // string is later the item id that get_run() and cancel_run() look up.
    request.mutable_command()->set_request_id(run_id);
    request.mutable_command()->set_question(question);
    // Left unset, the chat goes into the current conversation, or starts one when there is none.
    if (conversation_id) request.mutable_command()->set_conversation_id(*conversation_id);
    pb::TaskSnapshot started;
    auto status = call<pb::AgentService>("StartChat", context().get(), request, &started);
    EXPECT_TRUE(status.ok()) << status.error_message();
    return started;
  }

  // The caller owns the context and must keep it alive as long as the stream, because a gRPC call
  // uses its ClientContext until it ends. watch_to_end() therefore holds it in a local declared
  // before the reader.
  test_support::MethodStream<pb::TaskEvent> watch(const pb::TaskSnapshot& task,
                                                  grpc::ClientContext& client) {
    pb::WatchTaskRequest request;
    request.mutable_task()->set_session_id(task.snapshot().session_id());
    request.mutable_task()->set_task_id(task.task_id());
    return stream<pb::TaskService, pb::TaskEvent>("WatchTask", &client, request);
  }

  // Plays the task to its end and answers its last event.
  pb::TaskEvent watch_to_end(const pb::TaskSnapshot& task) {
    auto client = context();
    auto reader = watch(task, *client);
    // If the stream ends without an event, `last` stays a default message.
    pb::TaskEvent event, last;
    while (reader->Read(&event)) last = event;
    // Read() returns false both at a normal end and on an error; only Finish() tells which, and it
    // comes after the stream is drained.
    auto status = reader->Finish();
    EXPECT_TRUE(status.ok()) << status.error_message();
    return last;
  }

  // A chat played to its end; answers its final snapshot's result.
  pb::DtoEditorAgentChatResult chat(const std::string& run_id, const std::string& question,
                                    std::optional<std::string> conversation_id = std::nullopt) {
    const pb::TaskSnapshot started = start_chat(run_id, question, std::move(conversation_id));
    // Draining the stream is also the wait: GetTask below runs only once the task has ended, so
    // its snapshot can hold the result.
    EXPECT_EQ(watch_to_end(started).status().state(), pb::TASK_COMPLETED);
    pb::TaskRef task;
    task.set_session_id(session_.session_id());
    task.set_task_id(started.task_id());
    pb::TaskSnapshot final;
    auto status = call<pb::TaskService>("GetTask", context().get(), task, &final);
    EXPECT_TRUE(status.ok()) << status.error_message();
    // Reading a oneof case that is not set gives a default message, so a missing result shows up
    // as empty fields in the caller's checks, such as a run id of "" against "run-1".
    return final.agent_result().case_1();
  }

  // Having no current conversation is no error: the call still succeeds, with case_1 of the
  // conversation id set and an empty message list.
  pb::DtoEditorAgentConversationHistory current() {
    pb::AgentSessionRequest request;
    *request.mutable_snapshot() = snapshot();
    pb::DtoEditorAgentConversationHistory reply;
    auto status = call<pb::AgentService>("GetCurrent", context().get(), request, &reply);
    EXPECT_TRUE(status.ok()) << status.error_message();
    return reply;
  }

  pb::DtoEditorAgentConversationList list() {
    pb::AgentSessionRequest request;
    *request.mutable_snapshot() = snapshot();
    pb::DtoEditorAgentConversationList reply;
    auto status = call<pb::AgentService>("ListConversations", context().get(), request, &reply);
    EXPECT_TRUE(status.ok()) << status.error_message();
    return reply;
  }

  grpc::Status history(const std::string& conversation_id,
                       pb::DtoEditorAgentConversationHistory& reply) {
    pb::AgentItemRequest request;
    *request.mutable_snapshot() = snapshot();
    request.set_item_id(conversation_id);
    return call<pb::AgentService>("GetHistory", context().get(), request, &reply);
  }

  std::string create(const std::string& request_id) {
    pb::AgentOperationRequest request;
    *request.mutable_context() = operation(request_id);
    pb::AgentConversationCreated reply;
    auto status = call<pb::AgentService>("CreateConversation", context().get(), request, &reply);
    EXPECT_TRUE(status.ok()) << status.error_message();
    return reply.conversation_id();
  }

  grpc::Status remove(const std::string& request_id, const std::string& conversation_id,
                      pb::AgentDeleted& reply) {
    pb::AgentItemOperationRequest request;
    *request.mutable_context() = operation(request_id);
    request.set_item_id(conversation_id);
    return call<pb::AgentService>("DeleteConversation", context().get(), request, &reply);
  }

  // Answers whether the call stopped the run. An ended or unknown run gives false with an OK
  // status, not a refusal.
  bool cancel_run(const std::string& request_id, const std::string& run_id) {
    pb::AgentItemOperationRequest request;
    *request.mutable_context() = operation(request_id);
    request.set_item_id(run_id);
    pb::AgentCancelled reply;
    auto status = call<pb::AgentService>("CancelRun", context().get(), request, &reply);
    EXPECT_TRUE(status.ok()) << status.error_message();
    // An unset field would read as false too; this check makes sure the engine really said so.
    EXPECT_TRUE(reply.has_cancelled());
    return reply.cancelled();
  }

  grpc::Status get_run(const std::string& run_id, pb::AgentRun& reply) {
    pb::AgentItemRequest request;
    *request.mutable_snapshot() = snapshot();
    request.set_item_id(run_id);
    return call<pb::AgentService>("GetRun", context().get(), request, &reply);
  }

  // case_2 holds an id and case_1 stands for none. Two histories without a conversation both give
  // "null" and compare equal, so assert has_case_2() first where that matters.
  static std::string id_of(const pb::DtoEditorAgentConversationHistory& history) {
    return history.conversation_id().has_case_2() ? history.conversation_id().case_2() : "null";
  }

  // A missing item and a missing session share the NOT_FOUND code; only the reason code in the
  // detail tells them apart.
  static void expect_refused(const grpc::Status& status, const std::string& reason) {
    EXPECT_EQ(status.error_code(), grpc::StatusCode::NOT_FOUND);
    auto detail = test_support::detail_of(status);
    ASSERT_TRUE(detail) << status.error_message();
    EXPECT_EQ(detail->reason_code(), reason);
  }

  pb::SessionSummary session_;
};

TEST_F(StandInAgentConversations, AChatIsKeptAsTwoTurnsOfTheCurrentConversation) {
  start();
  const auto before = current();
  EXPECT_TRUE(before.conversation_id().has_case_1()) << "no conversation before the first chat";
  // The empty list must be present, since items_size() is 0 for an absent one as well.
  EXPECT_TRUE(before.has_messages());
  EXPECT_EQ(before.messages().items_size(), 0);
  EXPECT_TRUE(list().has_sessions());
  EXPECT_EQ(list().sessions().items_size(), 0);

  const auto answer = chat("run-1", "How many pages?");
  const auto after = current();
  ASSERT_TRUE(after.conversation_id().has_case_2());
  EXPECT_EQ(answer.conversation_id(), id_of(after));
  EXPECT_EQ(answer.run_id(), "run-1");
  ASSERT_EQ(after.messages().items_size(), 2);
  const auto& asked = after.messages().items(0);
  const auto& answered = after.messages().items(1);
  EXPECT_EQ(asked.role(), "user");
  EXPECT_EQ(asked.content(), "How many pages?");
  EXPECT_EQ(answered.role(), "assistant");
  EXPECT_EQ(answered.content(), answer.answer());
  EXPECT_EQ(answered.run_id(), "run-1");
  // Only the answer carries the run id; the question leaves the field unset.
  EXPECT_FALSE(asked.has_run_id());
  EXPECT_NE(asked.event_id(), answered.event_id());
  EXPECT_EQ(answered.artifact_revision_id().case_2(), session_.artifact_revision_id());

  const auto listed = list();
  ASSERT_EQ(listed.sessions().items_size(), 1);
  EXPECT_EQ(listed.sessions().items(0).conversation_id(), id_of(after));
  EXPECT_EQ(listed.sessions().items(0).title(), "How many pages?");
  EXPECT_GT(listed.sessions().items(0).updated_at(), 1.7e9);

  pb::DtoEditorAgentConversationHistory read;
  ASSERT_TRUE(history(id_of(after), read).ok());
  // Comparing the serialized bytes covers all fields at once: reading by id must give just what
  // GetCurrent gave.
  EXPECT_EQ(read.SerializeAsString(), after.SerializeAsString());

  // A second chat naming the conversation goes on in it.
  chat("run-2", "And the title?", id_of(after));
  ASSERT_TRUE(history(id_of(after), read).ok());
  // Each chat adds a question and an answer, 2 + 2 = 4, so the second question is at index 2.
  ASSERT_EQ(read.messages().items_size(), 4);
  EXPECT_EQ(read.messages().items(2).content(), "And the title?");
  EXPECT_EQ(list().sessions().items_size(), 1);

  pb::AgentRun run;
  ASSERT_TRUE(get_run("run-1", run).ok());
  EXPECT_EQ(run.status(), "completed");
  EXPECT_EQ(run.entry(), "chat");
  EXPECT_EQ(run.session_id(), session_.session_id());
  // For these nullable fields case_1 is null and case_2 a value: a completed run has no error code
  // but has a finish time.
  EXPECT_TRUE(run.error_code().has_case_1());
  EXPECT_TRUE(run.finished_at().has_case_2());
  expect_refused(get_run("run-9", run), "editor_resource_not_found");
}

TEST_F(StandInAgentConversations, CreateMakesAnEmptyCurrentOneAndDeleteRemovesOne) {
  start();
  chat("run-1", "First question");
  const std::string first = id_of(current());
  const std::string second = create("create-1");
  EXPECT_NE(second, first);
  EXPECT_EQ(create("create-1"), second) << "a repeated request id creates nothing more";
  EXPECT_EQ(id_of(current()), second);
  EXPECT_EQ(current().messages().items_size(), 0);
  // One conversation came from the chat and one from create(); the repeated request added none.
  ASSERT_EQ(list().sessions().items_size(), 2);
  // A conversation with no question yet has this fixed title, where one begun by a chat is titled
  // with its question.
  EXPECT_EQ(list().sessions().items(0).title(), "New conversation");

  // A chat that names none goes into the new current conversation.
  chat("run-2", "Second question");
  ASSERT_EQ(current().messages().items_size(), 2);
  EXPECT_EQ(current().messages().items(0).content(), "Second question");
  EXPECT_EQ(list().sessions().items(0).conversation_id(), second) << "newest first";

  pb::AgentDeleted deleted;
  ASSERT_TRUE(remove("delete-1", first, deleted).ok());
  EXPECT_TRUE(deleted.deleted());
  ASSERT_EQ(list().sessions().items_size(), 1);
  pb::DtoEditorAgentConversationHistory read;
  expect_refused(history(first, read), "editor_resource_not_found");
  // The fresh request id makes this a new operation and not a repeat of "delete-1", so the refusal
  // is about the conversation being gone.
  const grpc::Status unknown = remove("delete-2", first, deleted);
  expect_refused(unknown, "editor_resource_not_found");
  EXPECT_EQ(test_support::detail_of(unknown)->field(), "item_id");

  // Deleting the current one leaves none; the next chat starts another.
  ASSERT_TRUE(remove("delete-3", second, deleted).ok());
  EXPECT_TRUE(current().conversation_id().has_case_1());
  chat("run-3", "Third question");
  EXPECT_EQ(current().messages().items_size(), 2);
  // Both earlier conversations are deleted, so the one listed is the one this chat started.
  EXPECT_EQ(list().sessions().items_size(), 1);

  // The session is unknown here, so the reason differs from that of an unknown conversation.
  pb::AgentSessionRequest elsewhere;
  elsewhere.mutable_snapshot()->set_session_id("session-99");
  pb::DtoEditorAgentConversationList none;
  expect_refused(call<pb::AgentService>("ListConversations", context().get(), elsewhere, &none),
                 "editor_session_not_found");
}

TEST_F(StandInAgentConversations, CancelStopsARunningChatAndLeavesNoTurns) {
  // A chat that says one thing, then thinks for longer than the test may wait.
  start(R"({"methods": {"/kelvor.sidecar.v2.AgentService/StartChat": [{"task": {"events": [
      {"event": {"textDelta": {"text": "Reading page 1. "}}},
      {"pauseMs": 600000},
      {"event": {"status": {"state": "TASK_COMPLETED"}}}]}}]}})");
  const pb::TaskSnapshot started = start_chat("run-1", "Slow question");
  // The scripted pause is 600000 ms, or 600 s. With a 30 s limit, a cancel that fails to wake the
  // stream fails the test instead of holding it for ten minutes.
  auto client = context(30s);
  auto reader = watch(started, *client);
  pb::TaskEvent event;
  // Reading the text before cancelling fixes the order: the text is out and the script has reached
  // its pause.
  ASSERT_TRUE(reader->Read(&event));
  EXPECT_EQ(event.text_delta().text(), "Reading page 1. ");

  EXPECT_TRUE(cancel_run("cancel-1", "run-1"));
  ASSERT_TRUE(reader->Read(&event)) << "the paused stream goes on with the cancel";
  EXPECT_EQ(event.status().state(), pb::TASK_CANCELLED);
  // The cancel follows directly on the text event, and the stream then ends, so the scripted
  // TASK_COMPLETED is not sent.
  EXPECT_EQ(event.sequence(), 2u);
  EXPECT_FALSE(reader->Read(&event));
  EXPECT_TRUE(reader->Finish().ok());

  pb::AgentRun run;
  ASSERT_TRUE(get_run("run-1", run).ok());
  EXPECT_EQ(run.status(), "cancelled");
  // Not even the question is kept: a chat's turns are absent after a cancel, not cut down to one.
  EXPECT_EQ(current().messages().items_size(), 0);
  EXPECT_FALSE(cancel_run("cancel-2", "run-1")) << "an ended run";
  EXPECT_FALSE(cancel_run("cancel-3", "run-unknown"));
  // A watch that starts after the cancel sees the history up to it, then the end.
  EXPECT_EQ(watch_to_end(started).status().state(), pb::TASK_CANCELLED);
}

TEST_F(StandInAgentConversations, AScriptedReplyAnswersInTheStoresPlace) {
  start(R"({"methods": {
      "/kelvor.sidecar.v2.AgentService/ListConversations": [{"calls": 1, "reply": {"sessions":
          {"items": [{"conversationId": "scripted", "updatedAt": 1, "title": "Scripted"}]}}}],
      "/kelvor.sidecar.v2.AgentService/DeleteConversation": [{"calls": 1,
          "reply": {"deleted": true}}]}})");
  // The script answers one call of each method, so the reply is kept in a local; a second list()
  // here would already reach the store.
  auto listed = list();
  ASSERT_EQ(listed.sessions().items_size(), 1);
  EXPECT_EQ(listed.sessions().items(0).conversation_id(), "scripted");
  pb::AgentDeleted deleted;
  // The store never held "scripted", so this success comes from the script alone; the same id is
  // refused below once the store answers.
  EXPECT_TRUE(remove("delete-1", "scripted", deleted).ok());
  // Once the script's calls are used up, the store answers.
  EXPECT_EQ(list().sessions().items_size(), 0);
  expect_refused(remove("delete-2", "scripted", deleted), "editor_resource_not_found");
}

}  // namespace
}  // namespace wendle::editor::sidecar
