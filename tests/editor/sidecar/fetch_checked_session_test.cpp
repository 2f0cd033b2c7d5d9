// Which revision a byte read uses: the expected one, the cached one, or the sidecar's checked one.
#include "editor/sidecar/fetch_checked_session.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "tests/editor/connected_sidecar_fixture.hpp"

namespace wendle::editor::sidecar {
namespace {

using namespace std::chrono_literals;
using test_support::ConnectedSidecarTest;
namespace v2 = protocol::v2;

// The full method path under which calls_of counts requests. A count of 0 proves that an answer
// came without asking the sidecar.
constexpr std::string_view kGetSessionPath = "/kelvor.sidecar.v2.SessionService/GetSession";

class FetchCheckedSession : public ConnectedSidecarTest {
 protected:
  // Builds one member of the JSON script handed to connect: the method path with a list of
  // replies. The entries must already be separated by commas.
  std::string get_session(const std::string& entries) {
    return R"("/kelvor.sidecar.v2.SessionService/GetSession": [)" + entries + "]";
  }
  // Puts an entry straight into the client's cache, replacing one with the same id. Only three
  // fields are set; document_id and page_count keep their defaults, which lets a test tell such an
  // entry from one recorded from a sidecar answer.
  void cache(const std::string& session_id, std::uint64_t model_revision, std::string revision) {
    v2::SessionSummary summary;
    summary.session_id = session_id;
    summary.model_revision = model_revision;
    summary.artifact_revision_id = std::move(revision);
    // The exclusive lock is needed because one test calls this from a second thread while a fetch
    // is using the same cache.
    std::unique_lock lock{client_->session_cache->lock};
    client_->session_cache->sessions.insert_or_assign(session_id, summary);
  }
  // Returns a copy made under the shared lock, so the caller can read it after the lock is gone.
  std::optional<v2::SessionSummary> cached(const std::string& session_id) {
    std::shared_lock lock{client_->session_cache->lock};
    auto entry = client_->session_cache->sessions.find(session_id);
    if (entry == client_->session_cache->sessions.end()) return std::nullopt;
    return entry->second;
  }
};

// The expected revision wins even over a cached entry that names another one. An empty string
// still counts as an expected revision and is refused, unlike nullopt, which means that none was
// given.
TEST_F(FetchCheckedSession, AnExpectedRevisionIsTakenAsGivenWithoutAnyCall) {
  connect();
  cache("session-9", 4, "other");
  auto given = fetch_checked_session(*client_, "session-9", "revision-x");
  ASSERT_TRUE(given);
  EXPECT_EQ(*given, (SnapshotReference{"session-9", "revision-x"}));
  auto empty = fetch_checked_session(*client_, "session-9", "");
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error().code, "editor_revision_invalid");
  EXPECT_EQ(calls_of(kGetSessionPath), 0u);

  // Makes the client look as if it belonged to an earlier sidecar instance. The same empty
  // revision now fails with the instance code, so that check comes before the one on the revision.
  client_->instance_counter->fetch_add(1);
  auto changed = fetch_checked_session(*client_, "session-9", "");
  ASSERT_FALSE(changed);
  EXPECT_EQ(changed.error().code, "sidecar_instance_changed");
  client_->instance_counter->fetch_sub(1);
}

TEST_F(FetchCheckedSession, ACachedSessionAnswersAndAMissAsksTheSidecarAndRecords) {
  connect();
  const auto session = open_session();
  // This id was never opened in the sidecar, so "old-revision" can only come from the cache.
  cache("session-cached", 1, "old-revision");
  auto hit = fetch_checked_session(*client_, "session-cached", std::nullopt);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->artifact_revision_id, "old-revision");
  EXPECT_EQ(calls_of(kGetSessionPath), 0u);

  auto miss = fetch_checked_session(*client_, session.session_id, std::nullopt);
  ASSERT_TRUE(miss) << miss.error().code;
  EXPECT_EQ(*miss, (SnapshotReference{session.session_id, session.artifact_revision_id}));
  EXPECT_EQ(calls_of(kGetSessionPath), 1u);
  ASSERT_TRUE(cached(session.session_id));
  // cache() never sets a page count, so this value shows that the sidecar's whole summary was
  // recorded, not just its revision.
  EXPECT_EQ(cached(session.session_id)->page_count, session.page_count);
}

// An entry stored while the sidecar was asked decides: an older answer is stale, an equal model
// revision at another revision conflicts, and an equal one at the same revision replaces it.
TEST_F(FetchCheckedSession, TheAnswerIsCheckedAgainstAnEntryStoredMeanwhile) {
  struct Case {
    std::uint64_t cached_model;
    std::string cached_revision;
    std::optional<std::string> error;
  };
  // The sidecar answers with model revision 3 at "r3" each time. Against a cached 5 that is older
  // and stale; against 3 at "r-other" it conflicts; against 3 at "r3" it is accepted.
  const std::vector<Case> cases{{5, "r5", "editor_response_stale"},
                                {3, "r-other", "editor_revision_conflict"},
                                {3, "r3", std::nullopt}};
  std::string entries;
  // One scripted reply per case, each good for one call and held back for 400 ms.
  for (std::size_t i = 0; i < cases.size(); ++i) {
    entries +=
        std::string{i ? "," : ""} +
        R"({"calls": 1, "delayMs": 400, "reply": {"sessionId": "s-1", "documentId": "d-new", "artifactRevisionId": "r3", "pageCount": 7, "fileSize": 99, "modelRevision": 3}})";
  }
  connect(get_session(entries));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cached_revision);
    {
      // Without this, the entry left by the case before would answer from the cache and no call
      // would be made.
      std::unique_lock lock{client_->session_cache->lock};
      client_->session_cache->sessions.clear();
    }
    // The entry has to land after the fetch has missed in the cache and before the reply arrives,
    // so it is stored at about 100 ms of the 400 ms delay.
    std::thread meanwhile{[&] {
      std::this_thread::sleep_for(100ms);
      cache("s-1", c.cached_model, c.cached_revision);
    }};
    auto fetched = fetch_checked_session(*client_, "s-1", std::nullopt);
    // The join comes before any ASSERT, since an early return with the thread still joinable would
    // end the process.
    meanwhile.join();
    if (c.error) {
      ASSERT_FALSE(fetched);
      EXPECT_EQ(fetched.error().code, *c.error);
      // A refused answer leaves the entry stored meanwhile as it was.
      EXPECT_EQ(cached("s-1")->model_revision, c.cached_model);
      EXPECT_EQ(cached("s-1")->artifact_revision_id, c.cached_revision);
    } else {
      ASSERT_TRUE(fetched) << fetched.error().code;
      EXPECT_EQ(fetched->artifact_revision_id, "r3");
      // The stored entry had no document id, so "d-new" proves that the answer replaced it even
      // though both revisions were equal.
      EXPECT_EQ(cached("s-1")->document_id, "d-new");
      EXPECT_EQ(cached("s-1")->page_count, 7u);
    }
  }
}

TEST_F(FetchCheckedSession, AFailedCallOrAnAnswerAboutAnotherSessionStoresNothing) {
  // The two replies are used in order: the first fetch gets the failing status, the second a
  // summary of another session. The adjacent literals join into one list, with the comma at the
  // end of the first.
  connect(get_session(
      R"({"calls": 1, "status": {"code": 14}},)"
      R"({"calls": 1, "reply": {"sessionId": "s-other", "artifactRevisionId": "r1", "modelRevision": 1}})"));
  auto failed = fetch_checked_session(*client_, "s-1", std::nullopt);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().code, "sidecar_transport_outcome_unknown");
  auto other = fetch_checked_session(*client_, "s-1", std::nullopt);
  ASSERT_FALSE(other);
  EXPECT_EQ(other.error().code, "editor_response_stale");
  // Neither the id that was asked for nor the id in the answer may have gained an entry.
  EXPECT_FALSE(cached("s-1"));
  EXPECT_FALSE(cached("s-other"));
}

}  // namespace
}  // namespace wendle::editor::sidecar
