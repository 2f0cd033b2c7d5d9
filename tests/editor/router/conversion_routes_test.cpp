// The Word conversion routes against the real stand-in engine: the conversion start with its
// early answer and the background watch that follows the task to its end, the recovery of a lost
// start, the file download with every fault of its byte stream, the style import's Base64, the
// unary operations' lost replies, and the end of the program with a watch still running.
#include "editor/router/routes/conversion_routes.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/base64.hpp"
#include "base/byte_budget.hpp"
#include "base/sha256.hpp"
#include "editor/router/route_sidecar_request.hpp"
#include "editor/sidecar/task_event_repeats.hpp"
#include "tests/editor/captured_task_events.hpp"
#include "tests/editor/connected_sidecar_fixture.hpp"
#include "tests/editor/route_answer_text.hpp"
#include "tests/editor/script_entries.hpp"
#include "tests/editor/session_routes.hpp"
#include "tests/support/style_reference.hpp"

namespace wendle::editor::router::conversion_routes_test {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using route_answer_text::error_of;
using route_answer_text::text_of;
using route_steps::session_route;
using sidecar::test_support::CapturedTaskEvents;
using sidecar::test_support::ConnectedSidecarTest;
using test_support::entry;
using test_support::method;
using test_support::receipt;
using test_support::reply;

constexpr std::string_view kSession = "session-1";
constexpr std::string_view kRevision = "revision-1-1";
constexpr std::string_view kStart = "/kelvor.sidecar.v2.ConversionService/StartConversion";
constexpr std::string_view kGetConversion = "/kelvor.sidecar.v2.ConversionService/GetConversion";
constexpr std::string_view kImportStyle = "/kelvor.sidecar.v2.ConversionService/ImportStyle";
constexpr std::string_view kRecordExport = "/kelvor.sidecar.v2.ConversionService/RecordExport";
constexpr std::string_view kConfirmFile = "/kelvor.sidecar.v2.ConversionService/ConfirmFile";
constexpr std::string_view kGetOperation = "/kelvor.sidecar.v2.TaskService/GetOperation";
constexpr std::string_view kGetTask = "/kelvor.sidecar.v2.TaskService/GetTask";
constexpr std::string_view kWatchTask = "/kelvor.sidecar.v2.TaskService/WatchTask";

// The number under which events report the state that scripts write as TASK_COMPLETED.
constexpr int kTaskCompleted = 4;

// A conversion of page 1 at the session's current revision. The request id can be chosen because
// the engine's own conversion builds its task id from it: "own-1" becomes "conversion-own-1".
std::string word_request(std::string_view request_id = "start-1") {
  return json{{"requestId", request_id},
              {"expectedRevision", kRevision},
              {"pages", {1}},
              {"format", "word"},
              {"options", {{"mode", "preserve"}, {"allowRaster", false}, {"requireVisual", false}}}}
      .dump();
}

// A conversion start whose task plays `items` (script task items, comma-separated).
std::string scripted_start(std::string_view items) {
  return method(kStart, {entry(R"("task": {"events": [)" + std::string(items) + "]}")});
}

constexpr std::string_view kProgress = R"({"event": {"progress": {"stage": "parsing"}}})";
// A record of a conversion still being written, with no files yet. A start can be answered with it
// before the task is complete, which the early answer tests rely on.
constexpr std::string_view kRecord =
    R"({"event": {"conversion": {"schemaVersion": 1, "taskId": "conversion-9",
        "outputSetId": "set-1", "format": "word", "mode": "preserve",
        "artifactRevisionId": "revision-1-1", "sourceSha256": "ab12",
        "selectedPages": {"items": [1]}, "stage": "writing", "generation": "pending",
        "exportStatus": "not_exported", "files": {}, "expiresInSeconds": 600,
        "reasonCode": {"case1": {}}}}})";
constexpr std::string_view kCompleted = R"({"event": {"status": {"state": "TASK_COMPLETED"}}})";

// Null JSON stands for a failed route, so tests check is_object() before they read members.
json json_of(const RouteAnswer& answer) {
  return answer ? json::parse(std::get<JsonReply>(*answer).text) : json();
}

std::vector<std::string> kinds(const std::vector<base::JsonValue>& events) {
  return sidecar::test_support::kinds_of(events);
}

class ConversionRoutes : public ConnectedSidecarTest {
 protected:
  // Connects with `methods` scripted, opens the engine's first session and lets the client's task
  // events reach `events_`, each (task, sequence) once as the program delivers them.
  void connect_with_session(const std::string& methods = {}) {
    connect(methods);
    // The filter is set on the client before any conversion starts, so the route's watch and the
    // background watch both report through it.
    client_->task_event_sink = sidecar::without_repeated_task_events(events_.sink());
    const auto session = open_session();
    ASSERT_EQ(session.session_id, kSession);
    std::unique_lock lock{client_->session_cache->lock};
    client_->session_cache->sessions.insert_or_assign(session.session_id, session);
  }

  // The body is a view here and must outlive the call. That is why start() keeps its text in a
  // local variable.
  RouteAnswer route(std::string_view verb, std::string_view rest,
                    std::optional<std::string_view> body = std::nullopt) {
    return session_route(*client_, kSession, verb, rest, body);
  }

  RouteAnswer start(std::string_view request_id = "start-1") {
    const std::string body = word_request(request_id);
    return route("POST", "conversions", body);
  }

  // The events once one reports the task completed, or all there are after ten seconds.
  std::vector<base::JsonValue> events_until_completed() const {
    // 1000 rounds of 10 ms make the ten seconds. The list returned is the copy in which the
    // completed state was found, so events that arrive later cannot change what the test looks at.
    for (int i = 0; i < 1000; ++i) {
      auto events = events_.events();
      for (const auto& event : events) {
        if (event.at("state") == kTaskCompleted) return events;
      }
      std::this_thread::sleep_for(10ms);
    }
    return events_.events();
  }

  // The logged requests of one method in log order, with null for a call without a request, so
  // that the size counts calls.
  std::vector<json> requests_of(std::string_view path) const {
    std::vector<json> out;
    for (const auto& call : logged_calls()) {
      if (call["method"] == path) out.push_back(call.value("request", json()));
    }
    return out;
  }

  // The record of the engine's own conversion of the first page once it is ready (or as it
  // stands after ten seconds).
  json ready_record(std::string_view request_id = "own-1") {
    // A refused start gives null, and the callers assert on is_object() before they go on.
    if (!start(request_id)) return json();
    const std::string status = "conversions/conversion-" + std::string(request_id) + "/status";
    json record;
    for (int i = 0; i < 1000; ++i) {
      record = json_of(route("GET", status));
      // Goes on while the stage is one of the three unfinished ones. A missing record or another
      // stage ends the loop, so a conversion that failed does not cost the full ten seconds.
      if (!record.is_object() || (record["stage"] != "queued" && record["stage"] != "parsing" &&
                                  record["stage"] != "writing"))
        break;
      std::this_thread::sleep_for(10ms);
    }
    return record;
  }

  // The file of the engine's own conversion, as its ready record names it.
  json ready_file() {
    // Exactly one file is expected; with none or several the result is null and the caller's
    // assertion stops the test.
    const json record = ready_record();
    return record.is_object() && record["files"].size() == 1 ? record["files"][0] : json();
  }

  // A real Word file's bytes in Base64, the body's "data" of a style import.
  std::string style_data() { return base::base64_encode(test::style_reference_docx(dir_.path())); }

  CapturedTaskEvents events_;
};

TEST_F(ConversionRoutes, NearMissesOfTheSixRoutesAreNotFoundAndSendNothing) {
  connect_with_session();
  // The connection and the session may have logged calls before this point, so the test measures
  // against this count.
  const std::size_t calls_before = logged_calls().size();
  const base::JsonValue body = base::JsonValue::object();
  const QueryMap query;
  const protocol::v2::SnapshotRef snapshot{.session_id = std::string(kSession),
                                           .artifact_revision_id = std::string(kRevision)};
  const protocol::v2::OperationContext context{.request_id = "r", .snapshot = snapshot};
  struct Case {
    std::string_view method;
    std::vector<std::string_view> rest;
  };
  // Near misses by verb, by case, by spelling and by length. An empty last segment still counts as
  // a segment, and an empty path has to be refused without looking at its first segment.
  const Case cases[] = {
      {"post", {"conversions"}},
      {"Post", {"conversion-styles"}},
      {"GET", {"conversions"}},
      {"DELETE", {"conversions"}},
      {"PUT", {"conversions", "t", "cancel"}},
      {"POST", {"conversions", "t"}},
      {"POST", {"conversions", "t", "status"}},
      {"GET", {"conversions", "t", "cancel"}},
      {"GET", {"conversions", "t", "status", ""}},
      {"POST", {"conversions", "t", "confirm", "x"}},
      {"POST", {"conversions", "t", "Confirm"}},
      {"POST", {"conversion", "t", "cancel"}},
      {"POST", {"conversion-styles", "x"}},
      {"POST", {"conversion-style"}},
      {"POST", {}},
  };
  for (const Case& c : cases) {
    const SessionRouteContext route{.method = c.method,
                                    .rest = c.rest,
                                    .session_segment = kSession,
                                    .body = body,
                                    .query = query,
                                    .deadline = 10s,
                                    .range = {},
                                    .snapshot = snapshot};
    // Asks the conversion router itself, so that no earlier routing step can be the one that
    // refuses.
    EXPECT_EQ(error_of(route_conversion_requests(*client_, route, context)),
              "sidecar_rpc_not_found")
        << c.method << " " << c.rest.size();
  }
  // Through the top router as well.
  EXPECT_EQ(error_of(route("post", "conversions", word_request())), "sidecar_rpc_not_found");
  // Has an id but no action, and the next path has a segment after the action; both have to fail
  // on the whole way through as well.
  EXPECT_EQ(error_of(route("POST", "conversions/t")), "sidecar_rpc_not_found");
  EXPECT_EQ(error_of(route("POST", "conversions/t/cancel/x")), "sidecar_rpc_not_found");
  EXPECT_EQ(logged_calls().size(), calls_before);
}

TEST_F(ConversionRoutes, AStartAnswersTheRecordEarlyAndTheBackgroundWatchFollowsTheTaskToItsEnd) {
  // The task plays progress as event 1 and the record as event 2, waits 1500 ms and then completes
  // with event 3.
  connect_with_session(scripted_start(std::string(kProgress) + ", " + std::string(kRecord) +
                                      R"(, {"pauseMs": 1500}, )" + std::string(kCompleted)));
  const auto began = std::chrono::steady_clock::now();
  const RouteAnswer answer = start();
  // Less than the scripted pause, so the answer must have come from the record and cannot have
  // waited for the completed event.
  EXPECT_LT(std::chrono::steady_clock::now() - began, 1500ms);
  const json record = json_of(answer);
  ASSERT_TRUE(record.is_object()) << text_of(answer);
  EXPECT_EQ(record["taskId"], "conversion-9");
  EXPECT_EQ(record["stage"], "writing");

  const auto events = events_until_completed();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back().at("state"), kTaskCompleted);
  // The completed event is the third one scripted, so its number shows that the background watch
  // reached the end without skipping or renumbering.
  EXPECT_EQ(events.back().at("sequence"), 3u);
  // The start snapshot and the early events went out once each, although both watches sent them.
  EXPECT_EQ(kinds(events).front(), "snapshot");
  // insert() reports false for a number already in the set, so an event delivered twice fails
  // here.
  std::set<std::uint64_t> sequences;
  for (const auto& event : events)
    EXPECT_TRUE(sequences.insert(event.at("sequence").get<std::uint64_t>()).second);
  // One watch belongs to the route and ends at the record; the other is the background watch that
  // sees the task through.
  EXPECT_EQ(requests_of(kWatchTask).size(), 2u);
  EXPECT_EQ(requests_of(kStart).size(), 1u);
}

TEST_F(ConversionRoutes, TheEnginesOwnConversionRunsEndToEnd) {
  connect_with_session();
  // The start answers with the record its task begins with; the status tells the end.
  const json record = json_of(start("own-1"));
  ASSERT_TRUE(record.is_object());
  EXPECT_EQ(record["taskId"], "conversion-own-1");
  // The first record is enough for the answer, so the stage is still "queued" and there are no
  // files. The finished file is read through the status route further down.
  EXPECT_EQ(record["stage"], "queued");
  EXPECT_EQ(record["files"].size(), 0u);
  // Waiting for the completed event first makes the status read below certain to meet the finished
  // conversion.
  const auto events = events_until_completed();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back().at("state"), kTaskCompleted);
  const json ready = json_of(route("GET", "conversions/conversion-own-1/status"));
  EXPECT_EQ(ready["stage"], "ready");
  ASSERT_EQ(ready["files"].size(), 1u);
  EXPECT_EQ(ready["files"][0]["suggestedName"], "doc.docx");
}

TEST_F(ConversionRoutes, AFailingBackgroundWatchSendsExactlyOneWatchError) {
  // The route's watch returns at the record; the background watch then meets an event of
  // another task.
  connect_with_session(scripted_start(std::string(kRecord) + R"(, {"taskId": "task-99",
      "event": {"progress": {"stage": "writing"}}})"));
  const json record = json_of(start());
  ASSERT_TRUE(record.is_object());
  // Gives the background watch time to meet the foreign event, as the answer above comes back
  // without waiting for it.
  const auto events = events_.wait_for(3, 10s);
  // "Exactly one" needs some time in which a second error could still arrive; without the wait a
  // repeated report could slip past the count.
  std::this_thread::sleep_for(300ms);
  std::vector<base::JsonValue> errors;
  for (const auto& event : events_.events()) {
    if (event.at("kind") == "watch-error") errors.push_back(event);
  }
  ASSERT_EQ(errors.size(), 1u);
  // The error event names the conversion the watch was started for, not the foreign "task-99" that
  // broke it.
  EXPECT_EQ(errors[0].at("conversionTaskId"), "conversion-9");
  // An event of another task is reported with the same code as a break in the numbering.
  EXPECT_EQ(errors[0].at("error"), "sidecar_task_sequence_invalid");
}

TEST_F(ConversionRoutes, AFailedWatchIsTheAnswerAndStartsNoBackgroundWatch) {
  // The task fails before it has sent any record, so the route's own watch ends with the failure
  // and there is nothing to follow in the background.
  connect_with_session(scripted_start(
      R"({"event": {"status": {"state": "TASK_FAILED", "error": {"reasonCode": "word_failed"}}}})"));
  // The reason code of the failed task becomes the error code of the answer unchanged.
  EXPECT_EQ(error_of(start()), "word_failed");
  // A background watch started by mistake would need a moment to show up in the log, so the counts
  // are taken after a pause.
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(requests_of(kWatchTask).size(), 1u);
  for (const auto& event : events_.events()) EXPECT_NE(event.at("kind"), "watch-error");
}

TEST_F(ConversionRoutes, ALostStartIsFoundThroughItsReceiptAndWatchedNeverStartedTwice) {
  // The engine starts the conversion but its reply is lost once, so the task has to be found by
  // the request id and not by a second start.
  connect_with_session(method(kStart, {entry(R"("loseReply": "unavailable")", 1)}));
  const json record = json_of(start("lost-1"));
  ASSERT_TRUE(record.is_object());
  EXPECT_EQ(record["taskId"], "conversion-lost-1");
  EXPECT_EQ(requests_of(kStart).size(), 1u);
  EXPECT_GE(requests_of(kGetOperation).size(), 1u);
  // The lost reply would have told the route about the task. The receipt leads to it instead, and
  // one GetTask call reads it.
  EXPECT_EQ(requests_of(kGetTask).size(), 1u);
  const auto events = events_until_completed();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back().at("state"), kTaskCompleted);
}

TEST_F(ConversionRoutes, ALostStartWithoutATaskInItsReceiptSaysWhatIsKnown) {
  struct Case {
    std::string receipt;
    std::string error;
  };
  // Neither receipt names a task. A running operation can be reported just as lost, with its
  // request id and gRPC status 14 (UNAVAILABLE); a failed one has a reason of its own, which
  // replaces the general error.
  const Case cases[] = {
      {receipt("OPERATION_RUNNING", 2),
       "sidecar_operation_response_lost:reason_code=sidecar_transport_outcome_unknown:"
       "request_id=lost-1:outcome=running:rpc_status=14"},
      {receipt("OPERATION_FAILED", 2, R"({"reasonCode": "word_quota_exceeded"})"),
       "word_quota_exceeded"},
  };
  for (const Case& c : cases) {
    connect_with_session(method(kStart, {entry(R"("loseReply": "unavailable")", 1)}) + ", " +
                         method(kGetOperation, {c.receipt}));
    EXPECT_EQ(error_of(start("lost-1")), c.error);
    // One start and no watch: an unknown outcome must not lead to a second conversion, and without
    // a task there is nothing to watch.
    EXPECT_EQ(requests_of(kStart).size(), 1u);
    EXPECT_EQ(requests_of(kWatchTask).size(), 0u);
    start_over();
  }
}

TEST_F(ConversionRoutes, TheConfirmedFileIsTheEnginesBytes) {
  connect_with_session();
  const json file = ready_file();
  ASSERT_TRUE(file.is_object());
  // The route needs both the file's id and its digest, taken here from the ready record so that
  // they match what the engine holds.
  const std::string body = json{{"fileId", file["fileId"]}, {"sha256", file["sha256"]}}.dump();
  const RouteAnswer answer = route("POST", "conversions/conversion-own-1/confirm", body);
  ASSERT_TRUE(answer) << answer.error().code;
  const auto& bytes = std::get<ByteReply>(*answer);
  // Size and digest are compared with the record, so bytes cut short and bytes altered would both
  // be noticed.
  EXPECT_EQ(bytes.size(), file["size"].get<std::size_t>());
  EXPECT_EQ(base::sha256_hex(bytes), file["sha256"]);
  const auto sent = requests_of(kConfirmFile);
  ASSERT_EQ(sent.size(), 1u);
  // The id from the path is sent as the conversion id, together with the session's snapshot.
  EXPECT_EQ(sent[0]["task"]["conversionId"], "conversion-own-1");
  EXPECT_EQ(sent[0]["task"]["snapshot"]["artifactRevisionId"], kRevision);
}

TEST_F(ConversionRoutes, EveryFaultOfTheFileStreamHasItsCodeAndHandsNothingOn) {
  struct Case {
    std::string stream;
    std::string error;
    // Cases that do not set a budget run with the client's usual one, so the stream's fault is
    // what decides them.
    std::uint64_t budget = sidecar::kClientByteBudget;
  };
  // 262145 is 256 * 1024 + 1, one byte above the largest chunk. The digest of 64 letters is well
  // formed but belongs to other bytes. The last stream has no fault; its 300000 bytes simply do
  // not fit a budget of 1000.
  const Case cases[] = {
      {R"({"metadata": {"snapshot": {"sessionId": "session-1", "artifactRevisionId": "other"}}})",
       "sidecar_bytes_identity_mismatch"},
      {R"({"skipMetadata": true})", "sidecar_bytes_metadata_missing"},
      {R"({"offsetShift": 1})", "sidecar_bytes_sequence_invalid"},
      {R"({"chunkBytes": 262145})", "sidecar_bytes_sequence_invalid"},
      {R"({"emptyPiece": true})", "sidecar_bytes_sequence_invalid"},
      {R"({"stopAfterBytes": 1000})", "sidecar_bytes_incomplete"},
      {R"({"digest": ")" + std::string(64, 'a') + R"("})", "sidecar_bytes_digest_mismatch"},
      {R"({})", "sidecar_bytes_resource_exhausted", 1000},
  };
  for (const Case& c : cases) {
    // Bytes of more than one chunk in the file's place, so that a chunk can be too large.
    connect_with_session(
        method(kConfirmFile, {entry(R"("resourceBytes": 300000, "stream": )" + c.stream)}));
    // Set before the file is asked for, because the download takes its bytes from the budget the
    // client holds at that time.
    client_->byte_budget = std::make_shared<base::ByteBudget>(c.budget);
    const json file = ready_file();
    ASSERT_TRUE(file.is_object());
    const std::string body = json{{"fileId", file["fileId"]}, {"sha256", file["sha256"]}}.dump();
    EXPECT_EQ(error_of(route("POST", "conversions/conversion-own-1/confirm", body)), c.error)
        << c.stream;
    // Clears the scripted connection, so that the next case can connect with its own fault.
    start_over();
  }
}

TEST_F(ConversionRoutes, TheFileRoutesReadFileIdBeforeSha256AndPassEmptyTexts) {
  connect_with_session(method(kRecordExport, {reply(R"({"schemaVersion": 1, "taskId": "c",
      "outputSetId": "s", "format": "word", "mode": "preserve", "artifactRevisionId":
      "revision-1-1", "sourceSha256": "ab", "selectedPages": {}, "stage": "ready", "generation":
      "generated", "exportStatus": "succeeded", "files": {}, "expiresInSeconds": 1,
      "reasonCode": {"case1": {}}})")}));
  // Both actions identify the file by the same two members, so the same bad bodies are refused by
  // both: no file id, a file id that is a number, and no digest.
  for (std::string_view action : {"confirm", "export-result"}) {
    const std::string path = "conversions/c/" + std::string(action);
    EXPECT_EQ(error_of(route("POST", path, R"({"sha256": 5})")), "sidecar_request_invalid");
    EXPECT_EQ(error_of(route("POST", path, R"({"fileId": 5, "sha256": ""})")),
              "sidecar_request_invalid");
    EXPECT_EQ(error_of(route("POST", path, R"({"fileId": ""})")), "sidecar_request_invalid");
  }
  EXPECT_EQ(requests_of(kConfirmFile).size(), 0u);
  // The status has to be text; null does not count as a missing value that may be left out.
  for (std::string_view status : {R"(null)", R"(3)"}) {
    const std::string body =
        R"({"fileId": "", "sha256": "", "status": )" + std::string(status) + "}";
    EXPECT_EQ(error_of(route("POST", "conversions/c/export-result", body)),
              "sidecar_request_invalid");
  }
  EXPECT_EQ(requests_of(kRecordExport).size(), 0u);
  // Empty texts pass all three checks. The routes look at presence and type and leave the meaning
  // of the values to the engine.
  const RouteAnswer recorded =
      route("POST", "conversions/c/export-result", R"({"fileId": "", "sha256": "", "status": ""})");
  EXPECT_EQ(json_of(recorded)["exportStatus"], "succeeded") << text_of(recorded);
  const auto sent = requests_of(kRecordExport);
  ASSERT_EQ(sent.size(), 1u);
  // The fallback "" covers a log that leaves out an empty text, so the check holds whether or not
  // the member is written.
  EXPECT_EQ(sent[0].value("status", ""), "");
  EXPECT_EQ(sent[0]["file"]["task"]["conversionId"], "c");
}

TEST_F(ConversionRoutes, AStyleIsStrictBase64OfAtMost32MiB) {
  connect_with_session();
  // Empty data reaches the engine as no bytes, which it refuses as no Word file.
  const std::string refused = error_of(route("POST", "conversion-styles", R"({"data": ""})"));
  // The body gives no request id, yet the engine received one. It is read back from the log,
  // because the expected error text contains it.
  EXPECT_EQ(refused,
            "conversion_style_invalid:request_id=" +
                requests_of(kImportStyle).at(0)["context"]["requestId"].get<std::string>() +
                ":field=content");
  const std::string data = style_data();
  const json style = json_of(route("POST", "conversion-styles", R"({"data": ")" + data + "\"}"));
  EXPECT_EQ(style["status"], "ready");
  const auto sent = requests_of(kImportStyle);
  ASSERT_EQ(sent.size(), 2u);
  // Empty bytes are left out of the logged request, so a missing member is what shows that nothing
  // was sent as content.
  EXPECT_FALSE(sent[0].contains("content"));
  // The log writes bytes as Base64, so equality with the original text proves that the decoded
  // file arrived whole.
  EXPECT_EQ(sent[1]["content"], data);

  // In turn: padding missing, a line break after the end, unused bits that are not zero, and a
  // space inside. In "QR==" the R is 17, binary 010001, and its last four bits belong to no byte;
  // strict decoding wants them zero, as in "QQ==".
  for (std::string_view data : {R"("QQ")", R"("QQ==\n")", R"("QR==")", R"("Q Q==")"}) {
    const std::string body = R"({"data": )" + std::string(data) + "}";
    EXPECT_EQ(error_of(route("POST", "conversion-styles", body)), "conversion_style_invalid")
        << data;
  }
  // A missing member or one that is no text is a bad request, while text that cannot be used as a
  // style has the style code.
  EXPECT_EQ(error_of(route("POST", "conversion-styles", R"({"style": ""})")),
            "sidecar_request_invalid");
  EXPECT_EQ(error_of(route("POST", "conversion-styles", R"({"data": 1})")),
            "sidecar_request_invalid");
  // 33554433 bytes, one more than 32 MiB. The text itself is valid Base64, so the size is the
  // reason for the refusal.
  const std::string over = base::base64_encode(std::string(32 * 1024 * 1024 + 1, 'x'));
  EXPECT_EQ(error_of(route("POST", "conversion-styles", R"({"data": ")" + over + "\"}")),
            "conversion_style_invalid");
  // The two sends are the empty and the real style; everything refused by the router stayed away
  // from the engine.
  EXPECT_EQ(requests_of(kImportStyle).size(), 2u);
}

TEST_F(ConversionRoutes, AStyleImportWhoseReplyWasLostIsSentOnceMoreOrReported) {
  struct Case {
    std::string script;
    std::string answer;
    std::size_t sends;
  };
  // Three ends of a lost reply: a repeat that is answered, a repeat that is lost as well and is
  // reported with the receipt's outcome, and a receipt of failure, which makes a second send
  // pointless and is returned as it stands.
  const Case cases[] = {
      // The engine carried the import out; the same request id gets the first answer.
      {method(kImportStyle, {entry(R"("loseReply": "deadline-exceeded")", 1)}), "ready", 2},
      {method(kImportStyle, {entry(R"("loseReply": "unavailable")", 2)}) + ", " +
           method(kGetOperation, {receipt("OPERATION_RUNNING", 2)}),
       "error sidecar_operation_response_lost:reason_code=sidecar_transport_outcome_unknown:"
       "request_id=style-1:outcome=running:rpc_status=14",
       2},
      {method(kImportStyle, {entry(R"("loseReply": "unavailable")", 1)}) + ", " +
           method(kGetOperation,
                  {receipt("OPERATION_FAILED", 2, R"({"reasonCode": "word_style_rejected"})")}),
       "error word_style_rejected", 1},
  };
  const std::string data = style_data();
  for (const Case& c : cases) {
    connect_with_session(c.script);
    const RouteAnswer answer =
        route("POST", "conversion-styles", R"({"requestId": "style-1", "data": ")" + data + "\"}");
    // Puts success and failure into one text, so one expectation covers both: the style's status,
    // or "error " and the code.
    const std::string got = answer ? json_of(answer)["status"].get<std::string>() : text_of(answer);
    EXPECT_EQ(got, c.answer);
    const auto sent = requests_of(kImportStyle);
    ASSERT_EQ(sent.size(), c.sends);
    // The repeat must carry the same request id; under a new one the engine could not tell it from
    // a second import.
    for (const auto& request : sent) EXPECT_EQ(request["context"]["requestId"], "style-1");
    start_over();
  }
}

TEST_F(ConversionRoutes, AReadingConversionCallIsNeverLookedUpOrSentAgain) {
  // The first status call meets gRPC status 14 (UNAVAILABLE) and the second status 4
  // (DEADLINE_EXCEEDED), and each has its own error code.
  connect_with_session(
      method(kGetConversion, {test_support::failing(14), test_support::failing(4)}));
  EXPECT_EQ(error_of(route("GET", "conversions/c/status")), "sidecar_transport_outcome_unknown");
  EXPECT_EQ(error_of(route("GET", "conversions/c/status")), "sidecar_response_timeout");
  // Two calls for two routes, so neither failure was followed by a repeat. A read leaves nothing
  // at the engine that would have to be cleared up first.
  EXPECT_EQ(requests_of(kGetConversion).size(), 2u);
  EXPECT_EQ(requests_of(kGetOperation).size(), 0u);
  // A conversion id reaches the engine as it is; one the engine never started is not found.
  EXPECT_EQ(error_of(route("POST", "conversions/any%20id/cancel")),
            "editor_resource_not_found:field=conversion_id");
  const auto cancels = requests_of("/kelvor.sidecar.v2.ConversionService/CancelConversion");
  ASSERT_EQ(cancels.size(), 1u);
  EXPECT_EQ(cancels[0]["conversionId"], "any%20id");
}

TEST_F(ConversionRoutes, TheEndOfTheProgramStopsABackgroundWatchAtOnce) {
  // After the record the script is silent for sixty seconds, which keeps the background watch
  // waiting in the middle of its stream.
  connect_with_session(
      scripted_start(std::string(kRecord) + R"(, {"pauseMs": 60000}, )" + std::string(kCompleted)));
  ASSERT_TRUE(start());
  // The second watch is the background one. Without this wait the shutdown could run before that
  // watch exists, and the test would prove nothing.
  wait_for_call_of(kWatchTask, 2);
  // What the program's shutdown does to the sidecar's clients and their calls.
  const auto began = std::chrono::steady_clock::now();
  // The counter moves before the calls are cancelled, so by the time a call is cut off its client
  // already belongs to a past instance.
  state_->instance_counter->fetch_add(1);
  state_->in_flight_work->cancel_all();
  pool_.reset();
  // The time includes dropping the pool. Under five seconds against a pause of sixty shows that
  // the watch was cut short and not played to its end.
  EXPECT_LT(std::chrono::steady_clock::now() - began, 5s);
  // A watch ended by the shutdown is not a failed conversion, so no error event may be sent for
  // it.
  for (const auto& event : events_.events()) EXPECT_NE(event.at("kind"), "watch-error");
}

}  // namespace
}  // namespace wendle::editor::router::conversion_routes_test
