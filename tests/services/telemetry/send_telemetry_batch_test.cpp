// Uploads of the queue to the real stand-in maker server, with the queue in a real temporary data
// folder.
#include "services/telemetry/send_telemetry_batch.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <nlohmann/json.hpp>
#include <thread>

#include "maker_standin.hpp"
#include "services/telemetry/queue_telemetry_event.hpp"
#include "services/telemetry/telemetry_clock.hpp"
#include "services/telemetry/telemetry_http_client.hpp"
#include "telemetry_files.hpp"

namespace wendle::services::telemetry {
namespace send_telemetry_batch_test {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::queue_entry;

constexpr char kBatchPath[] = "/api/tracking/events/batch";
constexpr char kSessionId[] = "0b7c5a52-4f0e-4d8e-9a39-2f1f7bd0f2a4";

std::int64_t batch_now() { return unix_seconds(std::chrono::system_clock::now()); }

// LANG for one test; the upload reads it on the test's own thread.
class ScopedLang {
 public:
  // A null value removes LANG for the test instead of setting it to an empty string.
  explicit ScopedLang(const char* value) {
    // Copied before the change, since setenv and unsetenv may invalidate the pointer that getenv
    // returned.
    if (const char* old = ::getenv("LANG")) previous_ = old;
    if (value)
      ::setenv("LANG", value, 1);
    else
      ::unsetenv("LANG");
  }
  // Puts LANG back even when a failed assertion leaves the test early.
  ~ScopedLang() {
    if (previous_)
      ::setenv("LANG", previous_->c_str(), 1);
    else
      ::unsetenv("LANG");
  }

 private:
  // Empty when LANG was not set at all, which is restored differently from a LANG set to "".
  std::optional<std::string> previous_;
};

class SendTelemetryBatch : public ::testing::Test {
 protected:
  void SetUp() override {
    auto started = test::MakerStandin::start();
    ASSERT_TRUE(started) << started.error().code;
    maker = std::move(*started);
    auto made = maker_api::make_http_client(telemetry_http_client_settings());
    ASSERT_TRUE(made);
    client = std::move(*made);
  }

  // Without a token the request carries no Authorization header.
  TelemetryUpload upload(std::optional<std::string> token = std::nullopt) {
    return {.app_data_dir = files.data_dir(),
            .api_base_url = maker->origin(),
            .session_id = kSessionId,
            .app_version = "4.2.1",
            .client = client,
            .queue_lock = lock,
            .token = std::move(token)};
  }

  // Replaces the whole queue file with e0, e1 and so on, so nothing from an earlier round of the
  // same test remains.
  void queue_entries(int count) {
    std::vector<types::QueueEntry> entries;
    for (int i = 0; i < count; ++i) entries.push_back(queue_entry(i, batch_now()));
    files.put_queue(entries);
  }

  // The log covers every upload of the test so far, in order, so a second upload is found at index
  // 1.
  std::vector<json> batch_requests() {
    std::vector<json> out;
    for (auto& request : maker->requests()) {
      if (request["path"] == kBatchPath) out.push_back(std::move(request));
    }
    return out;
  }

  static std::vector<std::string> ids_of(const json& body) {
    std::vector<std::string> ids;
    for (const auto& event : body["events"]) ids.push_back(event["eventId"]);
    return ids;
  }

  // The end is excluded: id_range(0, 50) gives e0 to e49.
  static std::vector<std::string> id_range(int from, int to) {
    std::vector<std::string> ids;
    for (int i = from; i < to; ++i) ids.push_back("e" + std::to_string(i));
    return ids;
  }

  std::unique_ptr<test::MakerStandin> maker;
  std::shared_ptr<const maker_api::HttpClient> client;
  // Shared by the uploads and by a test that records an event meanwhile; both change the same
  // queue file.
  std::shared_ptr<TelemetryQueueLock> lock = std::make_shared<TelemetryQueueLock>();
  testing::TelemetryFolder files;
};

TEST_F(SendTelemetryBatch, SendsTheOldestFiftyAndKeepsTheOtherSeventyInOrder) {
  // With LANG unset the locale is sent as "und", which the expected text below contains.
  ScopedLang lang(nullptr);
  queue_entries(120);
  send_telemetry_batch(upload());

  const auto requests = batch_requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0]["method"], "POST");
  EXPECT_FALSE(test::MakerStandin::header_of(requests[0], "Authorization"));
  EXPECT_EQ(test::MakerStandin::header_of(requests[0], "Content-Type"), "application/json");
  EXPECT_FALSE(test::MakerStandin::header_of(requests[0], "bundle"));

  // The first upload that has something to send creates this file. 36 characters is a hyphenated
  // UUID with no line break after it.
  const std::string install_id = files.text(kInstallIdFileName);
  ASSERT_EQ(install_id.size(), 36u);
  const json body = json::parse(requests[0]["body"].get<std::string>());
  // Compared as raw text because parsing into json would lose the order of the keys. The event
  // also ends right after its properties, which shows that the queue's own "queuedAt" is not sent.
  const std::string prefix =
      R"({"installId":")" + install_id + R"(","sessionId":")" + kSessionId +
      R"(","appVersion":"4.2.1","platform":"windows","arch":"x86_64",)"
      R"("locale":"und","events":[{"eventId":"e0","event":"pdf_opened",)"
      R"("occurredAt":"2024-05-01T08:30:15Z","properties":{"pageCount":0}},)";
  EXPECT_EQ(requests[0]["body"].get<std::string>().substr(0, prefix.size()), prefix);
  EXPECT_EQ(ids_of(body), id_range(0, 50));
  EXPECT_EQ(files.queued_ids(), id_range(50, 120));

  // The next upload sends the next fifty under the same installation id.
  send_telemetry_batch(upload());
  const auto second = json::parse(batch_requests().at(1)["body"].get<std::string>());
  EXPECT_EQ(second["installId"], install_id);
  EXPECT_EQ(ids_of(second), id_range(50, 100));
  EXPECT_EQ(files.queued_ids(), id_range(100, 120));
}

TEST_F(SendTelemetryBatch, CarriesTheTokenAndTheLocaleAsTheyAre) {
  ScopedLang lang("zh_CN.UTF-8");
  queue_entries(1);
  // A stored id in braces and capitals is accepted. Its line break is dropped, but the braces and
  // capitals are sent as they stand.
  files.put(kInstallIdFileName, "{6BA7B810-9DAD-41D1-80B4-00C04FD430C8}\n");
  send_telemetry_batch(upload("token with spaces"));
  const auto requests = batch_requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(test::MakerStandin::header_of(requests[0], "Authorization"), "token with spaces");
  const json body = json::parse(requests[0]["body"].get<std::string>());
  EXPECT_EQ(body["locale"], "zh_CN.UTF-8");
  EXPECT_EQ(body["installId"], "{6BA7B810-9DAD-41D1-80B4-00C04FD430C8}");
  EXPECT_TRUE(files.queued_ids().empty());
}

TEST_F(SendTelemetryBatch, RemovesOnlyWhatAReplyWithCodeZeroConfirms) {
  struct Case {
    const char* name;
    json reply;  // a script entry of the batch path
    // The ids that must still be queued after the upload, in their old order.
    std::vector<std::string> left;
  };
  // An event leaves the queue when its id is accepted, duplicated, or rejected with a code that is
  // not blank; an id that is not queued is ignored. In the array form position replaces the key,
  // so [0,[["e2"]]] is code 0 with e2 accepted. A failing status outweighs a confirming body, and
  // a repeated key spoils the reply even when both values agree.
  const std::vector<Case> cases = {
      {"only accepted, the other lists missing",
       {{"json", {{"code", 0}, {"data", {{"acceptedEventIds", {"e1"}}}}}}},
       {"e0", "e2", "e3"}},
      {"accepted, duplicated and rejected with a reason; a blank reason stays",
       {{"json",
         {{"code", 0},
          {"data",
           {{"acceptedEventIds", {"e0"}},
            {"duplicatedEventIds", {"e3", "not-queued"}},
            {"rejected",
             {{{"eventId", "e1"}, {"code", "x"}}, {{"eventId", "e2"}, {"code", " \t"}}}}}}}}},
       {"e2"}},
      {"array forms",
       {{"json", json::array({0, json::array({json::array({"e2"})})})}},
       {"e0", "e1", "e3"}},
      {"null payload", {{"json", {{"code", 0}, {"data", nullptr}}}}, {"e0", "e1", "e2", "e3"}},
      {"code 1",
       {{"json", {{"code", 1}, {"data", {{"acceptedEventIds", {"e0"}}}}}}},
       {"e0", "e1", "e2", "e3"}},
      {"status 500",
       {{"status", 500}, {"json", {{"code", 0}, {"data", {{"acceptedEventIds", {"e0"}}}}}}},
       {"e0", "e1", "e2", "e3"}},
      {"not JSON", {{"body", "accepted"}}, {"e0", "e1", "e2", "e3"}},
      {"a repeated key",
       {{"body", R"({"code":0,"code":0,"data":{"acceptedEventIds":["e0"]}})"}},
       {"e0", "e1", "e2", "e3"}},
  };
  for (const auto& c : cases) {
    // Queued afresh for each case, since the previous one may have removed some of the four.
    queue_entries(4);
    ASSERT_TRUE(maker->script({{kBatchPath, {c.reply}}})) << c.name;
    send_telemetry_batch(upload());
    EXPECT_EQ(files.queued_ids(), c.left) << c.name;
  }
}

TEST_F(SendTelemetryBatch, TheStandInsDedupRemovesEventsSentTwice) {
  queue_entries(2);
  // A failed reply keeps both events, so the next upload sends them again.
  ASSERT_TRUE(maker->script({{kBatchPath, {{{"status", 503}}}}}));
  send_telemetry_batch(upload());
  send_telemetry_batch(upload());
  EXPECT_TRUE(files.queued_ids().empty());
  ASSERT_TRUE(maker->script(json::object()));
  files.put_queue({queue_entry(0, batch_now()), queue_entry(7, batch_now())});
  send_telemetry_batch(upload());  // e0 is a duplicate now, e7 new: both go
  EXPECT_TRUE(files.queued_ids().empty());
}

TEST_F(SendTelemetryBatch, AnEventRecordedDuringTheRequestStaysQueued) {
  queue_entries(3);
  const json confirm_all = {{"code", 0}, {"data", {{"acceptedEventIds", id_range(0, 3)}}}};
  // The delay keeps the request open long enough for another event to be recorded before the reply
  // arrives.
  ASSERT_TRUE(maker->script({{kBatchPath, {{{"delayMs", 400}, {"json", confirm_all}}}}}));
  std::thread upload_thread([&] { send_telemetry_batch(upload()); });
  while (batch_requests().empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // The request is already logged, so its batch is fixed and cannot contain this event. After the
  // reply the upload has to remove the confirmed ids from the queue as it is then; writing back
  // what it read earlier would lose "logout".
  ASSERT_TRUE(queue_telemetry_event(files.data_dir(), *lock, "logout", json::object()));
  upload_thread.join();
  const auto left = files.queue();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].event, "logout");
}

TEST_F(SendTelemetryBatch, AnEmptyOrStoppedUploadSendsNothing) {
  send_telemetry_batch(upload());
  // An upload with nothing queued still writes an empty queue file, but makes no installation id.
  EXPECT_EQ(files.text(kQueueFileName), R"({"events":[]})");
  EXPECT_FALSE(fs::exists(files.file(kInstallIdFileName)));

  files.put_queue({queue_entry(0, 1)});  // pruned: far older than seven days
  send_telemetry_batch(upload());
  EXPECT_EQ(files.text(kQueueFileName), R"({"events":[]})");

  queue_entries(2);
  auto stopped = upload();
  // The entries are recent and the base is usable, so only this answer holds the upload back.
  stopped.stopping = [] { return true; };
  send_telemetry_batch(stopped);

  // An id file that does not hold a UUID stops the upload and is not replaced by a new id.
  files.put(kInstallIdFileName, "not-a-uuid");
  send_telemetry_batch(upload());
  EXPECT_EQ(files.text(kInstallIdFileName), "not-a-uuid");

  auto no_base = upload();
  no_base.api_base_url.clear();
  // Without the bad id file, the empty base is the only thing left that can stop this upload.
  fs::remove(files.file(kInstallIdFileName));
  send_telemetry_batch(no_base);
  // Checked once for all five uploads above, as the log is never cleared.
  EXPECT_TRUE(batch_requests().empty());
  EXPECT_EQ(files.queue().size(), 2u);
}

}  // namespace send_telemetry_batch_test
}  // namespace wendle::services::telemetry
