// What a script makes of the stand-in engine's unary calls: statuses with error details in the
// trailer, replies of exact sizes, missing and extra replies, replies and identities of its own,
// counted entries and delays; and scripts that do not fit stop the engine.
#include <grpcpp/generic/generic_stub.h>
#include <gtest/gtest.h>

#include <array>
#include <thread>

#include "base/base64.hpp"
#include "base/latch.hpp"
#include "kelvor/sidecar/v2/agent.grpc.pb.h"
#include "kelvor/sidecar/v2/lifecycle.grpc.pb.h"
#include "kelvor/sidecar/v2/reading.grpc.pb.h"
#include "kelvor/sidecar/v2/resources.grpc.pb.h"
#include "kelvor/sidecar/v2/sessions.grpc.pb.h"
#include "kelvor/sidecar/v2/tasks.grpc.pb.h"
#include "platform/fd_io.hpp"
#include "platform/spawn_process.hpp"
#include "tests/standin/standin_test_client.hpp"

namespace wendle::editor::sidecar {
namespace {

using namespace std::chrono_literals;
namespace pb = kelvor::sidecar::v2;

constexpr const char* kGetInfo = "/kelvor.sidecar.v2.LifecycleService/GetInfo";

// The messages of a call exactly as they arrive, read without a receive limit.
struct RawReply {
  // In order of arrival and still serialized. Empty together with an OK status means that the call
  // ended without a reply.
  std::vector<std::string> messages;
  grpc::Status status;
};

class StandInScript : public test_support::StandInClientTest {
 protected:
  // Runs one call on a completion queue of its own, one blocking step at a time: start, write,
  // half-close, read until nothing is left, finish. The generic call is a stream on the client's
  // side, so it accepts zero, one or several replies where a generated unary stub expects exactly
  // one. The request is given as serialized bytes; an empty string is a valid message with all
  // fields at their defaults.
  RawReply raw_call(const std::string& path, const std::string& request) {
    grpc::ChannelArguments arguments;
    // Lifts gRPC's default receive limit of 4 MiB. With the limit in place a reply of 4194305
    // bytes would end as RESOURCE_EXHAUSTED and its size could not be measured.
    arguments.SetMaxReceiveMessageSize(-1);
    auto channel =
        grpc::CreateCustomChannel("127.0.0.1:" + std::to_string(process_->handshake().port),
                                  grpc::InsecureChannelCredentials(), arguments);
    grpc::GenericStub generic(channel);
    grpc::CompletionQueue queue;
    auto client = context();
    auto call = generic.PrepareCall(client.get(), path, &queue);
    // Starts one operation and blocks until the queue hands its tag back. Only one operation is
    // pending at a time, so the tag needs no check and the constant 1 will do. For a read, a false
    // result means that no further message comes.
    auto step = [&](auto start) {
      void* tag = nullptr;
      bool ok = false;
      start(reinterpret_cast<void*>(1));
      EXPECT_TRUE(queue.Next(&tag, &ok));
      return ok;
    };
    RawReply out;
    step([&](void* tag) { call->StartCall(tag); });
    grpc::Slice slice(request);
    grpc::ByteBuffer outgoing(&slice, 1);
    step([&](void* tag) { call->Write(outgoing, tag); });
    // Half-closes the client's side, which tells the server that the single request message is
    // complete.
    step([&](void* tag) { call->WritesDone(tag); });
    while (true) {
      grpc::ByteBuffer incoming;
      // The end of the messages is not a failure in itself; how the call went is known only from
      // Finish below.
      if (!step([&](void* tag) { call->Read(&incoming, tag); })) break;
      std::vector<grpc::Slice> slices;
      (void)incoming.Dump(&slices);
      std::string message;
      // A message may arrive split over several slices. They are joined so that the size and the
      // bytes compared later are those of the whole message.
      for (const auto& piece : slices) {
        message.append(reinterpret_cast<const char*>(piece.begin()), piece.size());
      }
      out.messages.push_back(std::move(message));
    }
    step([&](void* tag) { call->Finish(&out.status, tag); });
    // A completion queue has to be shut down and drained before it is destroyed. Next returns
    // false once nothing is left in it.
    queue.Shutdown();
    void* tag = nullptr;
    bool ok = false;
    while (queue.Next(&tag, &ok)) {
    }
    return out;
  }

  // Goes through the client's normal receive limit, unlike raw_call: a reply of 4194305 bytes
  // fails here and arrives there.
  grpc::Status get_info(pb::ServiceInfo& info) {
    return call<pb::LifecycleService>("GetInfo", context().get(), pb::GetInfoRequest(), &info);
  }

  // No test of this fixture opens a session, so the engine's own answer is NOT_FOUND and a
  // different outcome comes from the script.
  grpc::Status get_session(pb::SessionSummary& summary) {
    pb::GetSessionRequest request;
    request.set_session_id("session-1");
    return call<pb::SessionService>("GetSession", context().get(), request, &summary);
  }
};

// The first entry describes the detail as JSON fields and the engine builds the trailer from them;
// the second supplies the finished trailer bytes in base64.
TEST_F(StandInScript, AScriptedErrorDetailTravelsInTheStatusTrailer) {
  pb::ErrorDetail other_first;
  other_first.set_reason_code("not_this_one");
  pb::RpcStatus raw_status;
  // The code 14 in these bytes differs from the entry's own code 2, and an unrelated message is
  // packed ahead of the ErrorDetail. If the engine rebuilt, filtered or reordered the trailer, the
  // comparison at the end would fail.
  raw_status.set_code(14);
  raw_status.add_details()->PackFrom(pb::GetInfoRequest());
  raw_status.add_details()->PackFrom(other_first);
  std::string raw_details = raw_status.SerializeAsString();
  start_engine(std::string(R"({"methods": {"/kelvor.sidecar.v2.SessionService/GetSession": [
      {"calls": 1, "status": {"code": 14, "message": "scripted",
          "errorDetail": {"reasonCode": "editor_busy", "requestId": "r-1", "operationIndex": 0,
                          "numericDetails": [{"name": "retry_after", "integerValue": "0"}]}}},
      {"calls": 1, "status": {"code": 2, "detailsBase64": ")") +
               base::base64_encode(raw_details) + R"("}}]}})");

  pb::SessionSummary summary;
  auto detailed = get_session(summary);
  EXPECT_EQ(detailed.error_code(), grpc::StatusCode::UNAVAILABLE);
  EXPECT_EQ(detailed.error_message(), "scripted");
  pb::RpcStatus carried;
  // The trailer is itself a serialized RpcStatus. It repeats the call's code and holds the
  // ErrorDetail packed with its type URL, so it takes two parses to reach the fields.
  ASSERT_TRUE(carried.ParseFromString(detailed.error_details()));
  EXPECT_EQ(carried.code(), 14);
  ASSERT_EQ(carried.details_size(), 1);
  EXPECT_EQ(carried.details(0).type_url(), "type.googleapis.com/kelvor.sidecar.v2.ErrorDetail");
  pb::ErrorDetail detail;
  ASSERT_TRUE(detail.ParseFromString(carried.details(0).value()));
  EXPECT_EQ(detail.reason_code(), "editor_busy");
  EXPECT_EQ(detail.request_id(), "r-1");
  // The script sets the index to 0, and a zero that was set must stay distinguishable from a field
  // left out. The same goes for the integerValue of "0" below.
  EXPECT_TRUE(detail.has_operation_index());
  EXPECT_EQ(detail.operation_index(), 0u);
  ASSERT_EQ(detail.numeric_details_size(), 1);
  EXPECT_TRUE(detail.numeric_details(0).has_integer_value());

  auto raw = get_session(summary);
  // The call's code is the entry's 2, UNKNOWN, and not the 14 written inside the raw details.
  EXPECT_EQ(raw.error_code(), grpc::StatusCode::UNKNOWN);
  EXPECT_EQ(raw.error_details(), raw_details) << "raw details pass unchanged";
}

// 4194304 is 4 * 1024 * 1024, exactly gRPC's default receive limit, so that reply still passes and
// one byte more is refused. The second entry counts two calls because the larger reply is asked
// for twice, once with the limit and once without.
TEST_F(StandInScript, RepliesAreMadeExactlyAsLargeAsAsked) {
  start_engine(std::string(R"({"methods": {")") + kGetInfo + R"(": [
      {"calls": 1, "replyBytes": 4194304}, {"calls": 2, "replyBytes": 4194305}]}})");
  pb::ServiceInfo info;
  auto at_limit = get_info(info);
  ASSERT_TRUE(at_limit.ok()) << at_limit.error_message();
  EXPECT_EQ(info.instance_id(), process_->handshake().instance_id) << "padding changes no field";
  EXPECT_EQ(get_info(info).error_code(), grpc::StatusCode::RESOURCE_EXHAUSTED);
  // Shows that the refusal just above was the client's: the engine did send the full 4194305 bytes
  // with an OK status.
  RawReply over = raw_call(kGetInfo, "");
  ASSERT_TRUE(over.status.ok());
  ASSERT_EQ(over.messages.size(), 1u);
  EXPECT_EQ(over.messages[0].size(), 4194305u);
}

// Four entries of one call each, used up by the four raw calls in this order. A call added in
// between would shift the later ones to the wrong entry.
TEST_F(StandInScript, AReplyCanBeMissingOrFollowedByAnotherOrByAFailure) {
  start_engine(std::string(R"({"methods": {")") + kGetInfo + R"(": [
      {"calls": 1, "noReply": true}, {"calls": 1, "extraReply": "copy"},
      {"calls": 1, "extraReply": "undecodable"},
      {"calls": 1, "reply": {"protocolVersion": "2.0"}, "status": {"code": 13}}]}})");
  RawReply none = raw_call(kGetInfo, "");
  EXPECT_TRUE(none.status.ok());
  EXPECT_TRUE(none.messages.empty());

  RawReply twice = raw_call(kGetInfo, "");
  EXPECT_TRUE(twice.status.ok());
  ASSERT_EQ(twice.messages.size(), 2u);
  EXPECT_EQ(twice.messages[0], twice.messages[1]);

  RawReply broken = raw_call(kGetInfo, "");
  // The first message is a proper ServiceInfo; only the extra one is made of bytes that the parser
  // rejects.
  ASSERT_EQ(broken.messages.size(), 2u);
  pb::ServiceInfo info;
  EXPECT_TRUE(info.ParseFromString(broken.messages[0]));
  EXPECT_FALSE(info.ParseFromString(broken.messages[1]));

  RawReply failed_after = raw_call(kGetInfo, "");
  EXPECT_EQ(failed_after.status.error_code(), grpc::StatusCode::INTERNAL);
  // An entry with both a reply and a status sends the reply first and then ends the call with code
  // 13, INTERNAL. Both are visible because raw_call reads all messages before it finishes.
  ASSERT_EQ(failed_after.messages.size(), 1u);
  ASSERT_TRUE(info.ParseFromString(failed_after.messages[0]));
  EXPECT_EQ(info.protocol_version(), "2.0");
}

TEST_F(StandInScript, ScriptedRepliesServeMethodsTheEngineDoesNotHave) {
  start_engine(R"({"methods": {
      "/kelvor.sidecar.v2.LifecycleService/GetInfo": [{"calls": 1, "instanceId": "another"}],
      "/kelvor.sidecar.v2.ResourceService/ListFonts": [{}],
      "/kelvor.sidecar.v2.ReadingService/Search": [
          {"reply": {"schemaVersion": 1, "revision": "revision-1-1", "failedPages": [2]}}],
      "/kelvor.sidecar.v2.TaskService/GetOperation": [
          {"calls": 1, "reply": {"requestId": "r", "state": 7}},
          {"calls": 1, "reply": {"requestId": "r", "state": "OPERATION_STATE_UNSPECIFIED"}}]}})");
  pb::ServiceInfo info;
  ASSERT_TRUE(get_info(info).ok());
  EXPECT_EQ(info.instance_id(), "another");
  // The entry replaces the instance id alone; the version and readiness are still filled in. Its
  // count of one is then spent, so the next call shows the id from the handshake again.
  EXPECT_EQ(info.protocol_version(), "2.0");
  EXPECT_TRUE(info.ready());
  ASSERT_TRUE(get_info(info).ok());
  EXPECT_EQ(info.instance_id(), process_->handshake().instance_id);

  pb::FontListReply fonts;
  auto listed =
      call<pb::ResourceService>("ListFonts", context().get(), pb::EmptyResourceRequest(), &fonts);
  EXPECT_TRUE(listed.ok()) << listed.error_message();
  EXPECT_EQ(fonts.fonts_size(), 1) << "an empty entry leaves the engine's own answer";

  pb::SearchReply found;
  // The request is empty and names no session, yet the call succeeds, because the scripted reply
  // stands in for the engine's own handling.
  ASSERT_TRUE(
      call<pb::ReadingService>("Search", context().get(), pb::SearchRequest(), &found).ok());
  EXPECT_EQ(found.revision(), "revision-1-1");
  EXPECT_EQ(found.failed_pages_size(), 1);

  pb::OperationReceipt receipt;
  ASSERT_TRUE(
      call<pb::TaskService>("GetOperation", context().get(), pb::OperationRef(), &receipt).ok());
  // The first entry gives the state as a number and the second as a name. No enumerator has the
  // value 7, hence the comparison as an integer: an unknown value has to reach the client
  // unchanged.
  EXPECT_EQ(static_cast<int>(receipt.state()), 7) << "a state outside the enumeration";
  ASSERT_TRUE(
      call<pb::TaskService>("GetOperation", context().get(), pb::OperationRef(), &receipt).ok());
  EXPECT_EQ(receipt.state(), pb::OPERATION_STATE_UNSPECIFIED);

  pb::AgentMemory memory;
  EXPECT_EQ(call<pb::AgentService>("GetMemory", context().get(), pb::AgentSessionRequest(), &memory)
                .error_code(),
            grpc::StatusCode::UNIMPLEMENTED)
      << "a method neither served nor scripted";
}

TEST_F(StandInScript, EntriesServeTheirCountOfCallsInOrder) {
  start_engine(R"({"methods": {"/kelvor.sidecar.v2.SessionService/GetSession": [
      {"calls": 1, "status": {"code": 14}}, {"calls": 1, "delayMs": 1500}]}})");
  pb::SessionSummary summary;
  auto first = get_session(summary);
  EXPECT_EQ(first.error_code(), grpc::StatusCode::UNAVAILABLE);
  // An entry with a status but no errorDetail leaves the trailer empty.
  EXPECT_TRUE(first.error_details().empty());

  auto before = std::chrono::steady_clock::now();
  auto second = get_session(summary);
  // The entry holds only a delay, so it postpones the answer without changing it.
  EXPECT_GE(std::chrono::steady_clock::now() - before, 1500ms);
  EXPECT_EQ(second.error_code(), grpc::StatusCode::NOT_FOUND) << "the engine's own answer";

  // Past its entries the engine answers without the delay; the delay is long enough that a
  // busy machine's slowest answer does not pass for it.
  before = std::chrono::steady_clock::now();
  EXPECT_EQ(get_session(summary).error_code(), grpc::StatusCode::NOT_FOUND);
  EXPECT_LT(std::chrono::steady_clock::now() - before, 1000ms);
}

// A delayed call waits on a timer, not on one of the engine's workers: far more delayed calls
// than the engine has worker places leave every other call its answer at once, and each ends as
// soon as its client gives it up.
TEST_F(StandInScript, DelayedCallsHoldNoWorker) {
  // Without a count the entry serves each of the 300 calls. Its 600000 ms are ten minutes, far
  // beyond the clients' 60 seconds, so no delayed call gets its answer during the test.
  start_engine(R"({"methods": {"/kelvor.sidecar.v2.SessionService/GetSession": [
      {"delayMs": 600000}]}})");
  constexpr int kDelayed = 300;  // the engine's pool has 128 places
  pb::GetSessionRequest request;
  request.set_session_id("session-1");
  const std::string bytes = request.SerializeAsString();
  grpc::Slice slice(bytes);
  const grpc::ByteBuffer outgoing(&slice, 1);
  grpc::GenericStub generic(channel_);
  grpc::CompletionQueue queue;
  // Held by pointer so that a context stays at its address while the vector grows; the running
  // calls refer to it.
  std::vector<std::unique_ptr<grpc::ClientContext>> contexts;
  std::vector<std::unique_ptr<grpc::GenericClientAsyncResponseReader>> calls;
  // Sized before the first call starts. Finish keeps pointers to these elements until its call
  // ends, so the vectors must not reallocate.
  std::vector<grpc::ByteBuffer> replies(kDelayed);
  std::vector<grpc::Status> statuses(kDelayed);
  for (int i = 0; i < kDelayed; ++i) {
    contexts.push_back(context(60s));
    calls.push_back(generic.PrepareUnaryCall(
        contexts.back().get(), "/kelvor.sidecar.v2.SessionService/GetSession", outgoing, &queue));
    calls.back()->StartCall();
    calls.back()->Finish(&replies[i], &statuses[i], nullptr);
  }
  // The queue is read all along, which drives the calls.
  base::Latch<> all_ended;
  // Finish puts one tag on the queue per call, so the 300th tag means that all calls have ended.
  // The thread leaves its loop only after the queue is shut down. Until it is joined the test uses
  // EXPECT and not ASSERT, since returning early would destroy a running std::thread and terminate
  // the process.
  std::thread reader([&] {
    void* tag = nullptr;
    bool ok = false;
    for (int ended = 0; queue.Next(&tag, &ok);) {
      if (++ended == kDelayed) all_ended.set();
    }
  });
  const auto logged = [&] {
    int count = 0;
    for (const auto& call : logged_calls()) {
      count += call["method"] == "/kelvor.sidecar.v2.SessionService/GetSession";
    }
    return count;
  };
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  // The calls below make their point only while all 300 delayed ones are pending in the engine, so
  // the log is polled until it shows them, for up to 10 seconds.
  while (logged() < kDelayed && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_EQ(logged(), kDelayed) << "every delayed call has had its request read";

  pb::ServiceInfo info;
  const auto asked = std::chrono::steady_clock::now();
  // If each delayed call held one of the 128 places, none would be free for this call and it would
  // run into its 5 second deadline.
  const auto answered =
      call<pb::LifecycleService>("GetInfo", context(5s).get(), pb::GetInfoRequest(), &info);
  EXPECT_TRUE(answered.ok()) << answered.error_message();
  EXPECT_LT(std::chrono::steady_clock::now() - asked, 2s);

  const auto cancelled = std::chrono::steady_clock::now();
  for (auto& client : contexts) client->TryCancel();
  // Five seconds are far less than the scripted delay, so it is the cancellation that ends the
  // calls.
  EXPECT_TRUE(all_ended.wait_for(5s));
  EXPECT_LT(std::chrono::steady_clock::now() - cancelled, 5s);
  queue.Shutdown();
  reader.join();
  // Read only after the join, when each Finish has written its status. CANCELLED also rules out
  // that a call ended by its own deadline.
  for (const auto& status : statuses) EXPECT_EQ(status.error_code(), grpc::StatusCode::CANCELLED);
}

TEST_F(StandInScript, AScriptThatDoesNotFitStopsTheEngineBeforeItServes) {
  // Left open after the bracket: each case appends one entry and the closing brackets, as in
  // {"calls": 0} followed by ]}}.
  const std::string session = R"({"methods": {"/kelvor.sidecar.v2.SessionService/GetSession": [)";
  const std::vector<std::pair<std::string, std::string>> cases{
      {"not json", "the script does not read"},
      {R"({"methods": {}, "extra": 1})", "unknown field `extra`"},
      {R"({"methods": {"/kelvor.sidecar.v2.NoService/Nothing": [{}]}})",
       "names no protocol method"},
      {R"({"methods": {"/kelvor.sidecar.v2.TaskService/WatchTask": [{}]}})", "serves no stream"},
      {session + R"({"delayMS": 1}]}})", "unknown field `delayMS`"},
      {session + R"({"performMs": 1}]}})", "performMs is only for"},
      {R"({"methods": {"/kelvor.sidecar.v2.AgentService/StartChat": [{"performMs": 1}]}})",
       "performMs is only for"},
      {session + R"({"reply": {"page": 1}}]}})", "SessionSummary does not read"},
      {session + R"({"loseReply": "lost"}]}})", "unknown loseReply"},
      {session + R"({"status": {"code": 0}}]}})", "status code is not 1 to 16"},
      {session + R"({"calls": 0}]}})", "calls is 0"},
      {session + R"({"configuration": {"configId": "2"}}]}})", "configuration is only for"},
      {R"({"methods": {"/kelvor.sidecar.v2.WatermarkAiService/Inspect": [{"cached": {}}]}})",
       "cached is only for"},
      {session + R"({"grantClaim": "none"}]}})", "grantClaim is only for"},
      {R"({"methods": {"/kelvor.sidecar.v2.AgentService/StartChat": [{"grantClaim": "wrong"}]}})",
       "unknown grantClaim wrong"},
  };
  for (const auto& [script, complaint] : cases) {
    std::ofstream(dir_.path() / "bad.json", std::ios::trunc) << script;
    platform::SpawnRequest request;
    request.program = test_support::kelvor_service();
    request.extra_environment = {{"KELVOR_STANDIN_SCRIPT", (dir_.path() / "bad.json").string()}};
    // Only stderr stays a pipe; that is where the complaint is read from.
    request.stdin_mode = request.stdout_mode = platform::StdioMode::null;
    auto spawned = platform::spawn_process(request);
    ASSERT_TRUE(spawned) << spawned.error().code;
    std::string said;
    std::array<char, 4096> buffer;
    // Reads until the pipe ends before waiting for the exit. In the other order, a process with
    // more to say than the pipe holds would block and never exit.
    while (true) {
      auto got = platform::read_some(spawned->stderr_pipe.get(), buffer);
      if (!got || *got == 0) break;
      said.append(buffer.data(), *got);
    }
    std::optional<platform::ExitStatus> exited;
    // Up to 500 polls 10 ms apart, about 5 seconds. The outer value of try_wait tells whether the
    // poll worked, the inner one whether the process has ended, hence the double dereference.
    for (int i = 0; i < 500 && !exited; ++i) {
      if (auto polled = spawned->child.try_wait(); polled && *polled) exited = **polled;
      if (!exited) std::this_thread::sleep_for(10ms);
    }
    ASSERT_TRUE(exited) << script;
    EXPECT_EQ(exited->exit_code(), 2) << script;
    EXPECT_NE(said.find(complaint), std::string::npos) << script << " said: " << said;
  }
}

}  // namespace
}  // namespace wendle::editor::sidecar
