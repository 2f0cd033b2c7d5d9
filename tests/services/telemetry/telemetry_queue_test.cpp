// The telemetry switch and the queue file, on real files in a temporary data folder.
#include "services/telemetry/telemetry_queue.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <regex>
#include <stdexcept>
#include <thread>

#include "services/telemetry/queue_telemetry_event.hpp"
#include "services/telemetry/telemetry_clock.hpp"
#include "services/telemetry/telemetry_errors.hpp"
#include "services/telemetry/telemetry_settings.hpp"
#include "services/telemetry/write_file_replacing.hpp"
#include "telemetry_files.hpp"

namespace wendle::services::telemetry {
namespace telemetry_queue_test {

namespace fs = std::filesystem;
using testing::queue_entry;

// Tests the recording side of telemetry on real files: the on/off setting, adding an event to the
// queue, the limits on age, number and size, the replacing file write, and the clock. record()
// passes the fixture's folder and lock to queue_telemetry_event, and the tests put files in place
// beforehand and read them back afterwards. Entries that should survive are stamped with the
// current second from this helper. A lock stays broken once break_lock has run, so tests break it
// only after the steps that need it working.
std::int64_t now_seconds() { return unix_seconds(std::chrono::system_clock::now()); }

// Leaves the lock broken, as a holder that failed half-way would.
void break_lock(TelemetryQueueLock& lock) {
  // The guard is destroyed while the exception unwinds, and that is what marks the lock as broken;
  // an ordinary release would leave it usable.
  try {
    auto held = lock.lock();
    throw std::runtime_error("failed while holding the queue");
  } catch (const std::runtime_error&) {
  }
}

class TelemetryQueue : public ::testing::Test {
 protected:
  // True does not promise that the event is in the file: one that is too large by itself is
  // dropped and still gives true.
  bool record(std::string_view name = "pdf_opened",
              const base::JsonValue& properties = base::JsonValue::object()) {
    return queue_telemetry_event(files.data_dir(), lock, name, properties);
  }

  testing::TelemetryFolder files;
  TelemetryQueueLock lock;
};

TEST_F(TelemetryQueue, SettingsReadFromTheFileOrOnWithoutIt) {
  // With no settings file telemetry is on; a failed data folder, next, is an error and does not
  // fall back to that default.
  EXPECT_EQ(read_telemetry_settings(files.data_dir()), true);
  EXPECT_EQ(read_telemetry_settings(base::fail("no data folder")).error().code,
            kStorageUnavailable);

  // The array form, unknown keys and a final line break are accepted. Text after the value, an
  // absent "enabled" and a value that is not a boolean are invalid, and none of them falls back to
  // on.
  const std::vector<std::pair<std::string, base::Result<bool>>> cases = {
      {"[false]", false},
      {R"({"enabled":false,"other":[1]})", false},
      {"{\"enabled\":true}\n", true},
      {R"({"enabled":true}x)", base::fail(kSettingsInvalid)},
      {"{}", base::fail(kSettingsInvalid)},
      {R"({"enabled":"no"})", base::fail(kSettingsInvalid)},
  };
  for (const auto& [text, expected] : cases) {
    files.put(kSettingsFileName, text);
    auto enabled = read_telemetry_settings(files.data_dir());
    // Results compare with their whole error, and the expected ones carry only a code, so the
    // detail is emptied first.
    if (!enabled) enabled.error().detail.clear();
    EXPECT_TRUE(enabled == expected) << text;
  }
  fs::remove(files.file(kSettingsFileName));
  // A folder in the file's place exists but cannot be read as a file, which must be told apart
  // from a file that is not there.
  fs::create_directory(files.file(kSettingsFileName));
  EXPECT_EQ(read_telemetry_settings(files.data_dir()).error().code, kSettingsReadFailed);
}

TEST_F(TelemetryQueue, SwitchingOffDeletesTheQueueAndSwitchingOnKeepsIt) {
  ASSERT_TRUE(record());
  // The call returns the new state, so switching on gives true and switching off gives false.
  EXPECT_EQ(set_telemetry_enabled(files.data_dir(), lock, true), true);
  EXPECT_EQ(files.text(kSettingsFileName), R"({"enabled":true})");
  EXPECT_EQ(files.queue().size(), 1u);

  EXPECT_EQ(set_telemetry_enabled(files.data_dir(), lock, false), false);
  EXPECT_EQ(files.text(kSettingsFileName), R"({"enabled":false})");
  EXPECT_FALSE(fs::exists(files.file(kQueueFileName)));
  EXPECT_EQ(set_telemetry_enabled(files.data_dir(), lock, false), false);  // nothing to delete

  EXPECT_FALSE(record());
  EXPECT_FALSE(fs::exists(files.file(kQueueFileName)));
}

TEST_F(TelemetryQueue, SwitchingOffWithABrokenLockKeepsTheQueueButTurnsTelemetryOff) {
  ASSERT_TRUE(record());
  break_lock(lock);
  EXPECT_EQ(set_telemetry_enabled(files.data_dir(), lock, false).error().code, kQueueUnavailable);
  // The call failed, yet the file already says off: the user's choice holds even when the queue
  // cannot be deleted.
  EXPECT_EQ(read_telemetry_settings(files.data_dir()), false);
  EXPECT_TRUE(fs::exists(files.file(kQueueFileName)));
}

TEST_F(TelemetryQueue, TheFirstEventMakesTheFolderAndFileWithOneFullEntry) {
  const std::int64_t before = now_seconds();
  // The keys are given out of order on both levels, so that the check of the written text shows
  // they are sorted.
  ASSERT_TRUE(record("app_started", {{"launchSource", "desktop"}, {"a", {{"z", 1}, {"b", 2}}}}));
  const auto queue = files.queue();
  ASSERT_EQ(queue.size(), 1u);
  const auto& entry = queue[0];
  // The fixed 4 and the [89ab] are the version and variant marks of a random UUID.
  EXPECT_TRUE(std::regex_match(
      entry.event_id,
      std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")));
  EXPECT_EQ(entry.event, "app_started");
  // A fraction is optional, has up to nine digits and never ends in zero.
  EXPECT_TRUE(std::regex_match(entry.occurred_at,
                               std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d{0,8}[1-9])?Z)")))
      << entry.occurred_at;
  // Both bounds allow equality because the times are whole seconds and the test may run within
  // one.
  EXPECT_GE(entry.queued_at, before);
  EXPECT_LE(entry.queued_at, now_seconds());
  // Keys in ascending byte order, nested objects too; "queuedAt" last.
  EXPECT_NE(files.text(kQueueFileName).find(R"("properties":{"a":{"b":2,"z":1},"launchSource")"),
            std::string::npos);
  EXPECT_FALSE(fs::exists(files.file(kInstallIdFileName)));
}

TEST_F(TelemetryQueue, RecordsNothingItCannotKeepAndLeavesABadQueueAlone) {
  EXPECT_FALSE(record("pdf_opened", "not an object"));
  EXPECT_FALSE(record("not_an_event"));
  // The bytes FF and FE never occur in UTF-8, so this text cannot be written as JSON.
  EXPECT_FALSE(record("pdf_opened", {{"name", std::string("\xff\xfe")}}));
  EXPECT_FALSE(fs::exists(files.file(kQueueFileName)));

  // The entry lacks its other fields, so the file does not parse. Recording then fails and keeps
  // the bytes, where starting a new queue would destroy them.
  files.put(kQueueFileName, R"({"events":[{"eventId":"x"}]})");
  EXPECT_FALSE(record());
  EXPECT_EQ(files.text(kQueueFileName), R"({"events":[{"eventId":"x"}]})");

  files.put(kSettingsFileName, "{}");  // unreadable settings count as switched off
  fs::remove(files.file(kQueueFileName));
  EXPECT_FALSE(record());
  EXPECT_FALSE(fs::exists(files.file(kQueueFileName)));

  // Without the settings file telemetry is on again, so the refusals below come from the broken
  // lock alone.
  fs::remove(files.file(kSettingsFileName));
  break_lock(lock);
  EXPECT_FALSE(record());
  EXPECT_FALSE(record("app_started", base::JsonValue::object()));
}

TEST_F(TelemetryQueue, PruningKeepsSevenDaysAndFutureEntriesInOrder) {
  constexpr std::int64_t kNow = 1'000'000'000;
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  // Seven days are 7 * 86400 = 604800 seconds. An age of exactly that stays (e1), one second more
  // goes (e0). Times ahead of the clock have a negative age and stay, however far ahead they are.
  const std::vector<types::QueueEntry> entries = {
      queue_entry(0, kNow - 604801), queue_entry(1, kNow - 604800), queue_entry(2, kMin),
      queue_entry(3, kNow + 50),     queue_entry(4, kMax),          queue_entry(5, kNow)};
  std::vector<std::string> kept;
  for (const auto& entry : prune_old_telemetry_entries(entries, kNow))
    kept.push_back(entry.event_id);
  EXPECT_EQ(kept, (std::vector<std::string>{"e1", "e3", "e4", "e5"}));

  // now - queuedAt saturates instead of wrapping round to a small age.
  EXPECT_TRUE(prune_old_telemetry_entries({queue_entry(0, kMin)}, 0).empty());
  // The true difference lies below the smallest 64-bit value and is held there, so the age is
  // negative and the entry stays.
  EXPECT_EQ(prune_old_telemetry_entries({queue_entry(0, kMax)}, kMin).size(), 1u);

  // Recording prunes the file as well: e0, queued one second after the epoch, goes, which leaves
  // e1 and the new event.
  files.put_queue({queue_entry(0, 1), queue_entry(1, now_seconds() - 10)});
  ASSERT_TRUE(record());
  const auto ids = files.queued_ids();
  ASSERT_EQ(ids.size(), 2u);
  EXPECT_EQ(ids[0], "e1");
}

TEST_F(TelemetryQueue, TheThousandAndFirstEntryPushesOutTheOldest) {
  std::vector<types::QueueEntry> entries;
  // Exactly at the limit, so the one event recorded below makes 1001 and only e0 has to go.
  for (int i = 0; i < 1000; ++i) entries.push_back(queue_entry(i, now_seconds()));
  files.put_queue(entries);
  ASSERT_TRUE(record("logout"));
  const auto queue = files.queue();
  ASSERT_EQ(queue.size(), 1000u);
  EXPECT_EQ(queue.front().event_id, "e1");
  EXPECT_EQ(queue.back().event, "logout");
}

TEST_F(TelemetryQueue, AQueueOverTwoMebibytesLosesItsOldestUntilItFits) {
  // Two mebibytes are 2,097,152 bytes. Seven such entries need at least 2,100,000 and are over,
  // while six need little more than 1,800,000, so e0 and e1 must go.
  const std::string filler(300'000, 'x');
  std::vector<types::QueueEntry> entries;
  for (int i = 0; i < 8; ++i) {
    entries.push_back(queue_entry(i, now_seconds()));
    entries.back().properties["filler"] = filler;
  }
  files.put_queue(entries);  // about 2.4 MB
  ASSERT_TRUE(record());
  EXPECT_LE(files.text(kQueueFileName).size(), kMaxQueueBytes);
  EXPECT_EQ(files.queued_ids().size(), 7u);  // six of 300 kB each fit, then the new one
  EXPECT_EQ(files.queued_ids().front(), "e2");
}

TEST_F(TelemetryQueue, AnEventTooLargeOnItsOwnIsDroppedAloneAndTheQueueStays) {
  files.put_queue({queue_entry(0, now_seconds()), queue_entry(1, now_seconds())});
  // The text alone fills the limit, so its entry can never fit. Pushing out the oldest entries
  // would empty the queue without helping.
  const std::string huge(kMaxQueueBytes, 'x');
  EXPECT_TRUE(record("pdf_save_failed", {{"errorCode", huge}}));
  EXPECT_EQ(files.queued_ids(), (std::vector<std::string>{"e0", "e1"}));
  ASSERT_TRUE(record());
  EXPECT_EQ(files.queue().size(), 3u);
}

TEST_F(TelemetryQueue, RecordingsFromTwoThreadsAllReachTheFile) {
  // Each recording reads the file, adds an entry and writes it back. Unless the lock covers all of
  // that, one thread would overwrite the other's entry and the total would fall below 40.
  auto record_many = [this] {
    for (int i = 0; i < 20; ++i) EXPECT_TRUE(record());
  };
  std::thread other(record_many);
  record_many();
  other.join();
  EXPECT_EQ(files.queue().size(), 40u);
}

TEST(TelemetryFileWrites, AFailedRenameKeepsTheTargetAndLeavesNoTemporaryFile) {
  testing::TelemetryFolder files;
  // A folder in the target's place cannot be replaced by a file.
  fs::create_directories(files.file(kQueueFileName) / "kept");
  // The last argument is the error code the caller wants for a failure, and it comes back
  // unchanged.
  auto written = write_file_replacing(files.file(kQueueFileName), "{}", kQueueWriteFailed);
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().code, kQueueWriteFailed);
  EXPECT_TRUE(fs::exists(files.file(kQueueFileName) / "kept"));
  // The target must be the only item in the folder; a leftover temporary file beside it would show
  // up here.
  std::vector<fs::path> left;
  for (const auto& item : fs::directory_iterator(files.folder())) left.push_back(item.path());
  EXPECT_EQ(left, std::vector<fs::path>{files.file(kQueueFileName)});

  EXPECT_EQ(write_file_replacing("relative-without-folder", "{}", kQueueWriteFailed).error().code,
            kQueueWriteFailed);
  // The folder "new" does not exist yet; the write creates it.
  ASSERT_TRUE(write_file_replacing(files.folder() / "new" / "settings.json", "{}", "x"));
  EXPECT_TRUE(fs::is_regular_file(files.folder() / "new" / "settings.json"));
}

TEST(TelemetryClock, WritesUtcWithTrimmedNanoseconds) {
  using namespace std::chrono;
  const sys_seconds at = sys_days(2024y / May / 1) + 8h + 30min + 15s;
  // Whole seconds get no fraction at all; below, 250 ms loses its trailing zeros to become .25,
  // while 1 ns needs all nine digits.
  EXPECT_EQ(rfc3339_utc(at), "2024-05-01T08:30:15Z");
  EXPECT_EQ(rfc3339_utc(at + 250ms), "2024-05-01T08:30:15.25Z");
  EXPECT_EQ(rfc3339_utc(at + 1ns), "2024-05-01T08:30:15.000000001Z");
  // The fraction is cut off, not rounded: 999 ms more is still the same second.
  EXPECT_EQ(unix_seconds(at + 999ms), 1714552215);
  // A time before 1970 gives 0 and not a negative number.
  EXPECT_EQ(unix_seconds(system_clock::time_point(-5s)), 0);
}

}  // namespace telemetry_queue_test
}  // namespace wendle::services::telemetry
