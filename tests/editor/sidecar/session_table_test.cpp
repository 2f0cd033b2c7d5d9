// The session table: route replies refused when late and recorded when they carry a new state,
// session summaries checked before they are stored, and the bounded preview table.
#include "editor/sidecar/session_table.hpp"

#include <gtest/gtest.h>

#include <cstdio>

#include "editor/sidecar/finish_call.hpp"
#include "tests/editor/connected_sidecar_fixture.hpp"

namespace wendle::editor::sidecar {
namespace {

using namespace std::chrono_literals;
namespace v2 = protocol::v2;
using Json = base::JsonValue;

// What a session entry holds that replies can change.
struct Entry {
  std::string revision;
  std::uint64_t model_revision = 0;
  std::uint64_t file_size = 0;
  std::uint32_t page_count = 0;

  // Lets the tests compare whole optional entries, so an unexpected change in any of the four
  // fields shows up.
  bool operator==(const Entry&) const = default;
};

// A client with empty tables and no sidecar behind it: the table operations make no call.
class SessionTable : public testing::Test {
 protected:
  // Number and counter are both 1, so the client counts as current until a test moves the counter.
  // Nothing is connected, so an operation that got as far as a real call could not succeed here.
  SessionTable() {
    client_.instance_counter = std::make_shared<std::atomic<std::uint64_t>>(1);
    client_.instance_number = 1;
    client_.session_cache = std::make_shared<SessionRevisionCache>();
    client_.preview_cache = std::make_shared<PreviewCandidateCache>();
  }

  // Writes the entry straight into the map, past the checks under test, and replaces one that is
  // already there. The old document id differs from the one later summaries carry, which makes a
  // replaced summary recognisable.
  void cache(const Entry& entry, std::string document_id = "d-old") {
    v2::SessionSummary summary;
    summary.session_id = "s";
    summary.document_id = std::move(document_id);
    summary.artifact_revision_id = entry.revision;
    summary.model_revision = entry.model_revision;
    summary.file_size = entry.file_size;
    summary.page_count = entry.page_count;
    client_.session_cache->sessions.insert_or_assign("s", summary);
  }

  // Reads without taking the table's lock, which is fine only because the tests of this fixture
  // use a single thread. The document id is left out of the result.
  std::optional<Entry> cached() const {
    auto found = client_.session_cache->sessions.find("s");
    if (found == client_.session_cache->sessions.end()) return std::nullopt;
    const auto& summary = found->second;
    return Entry{summary.artifact_revision_id, summary.model_revision, summary.file_size,
                 summary.page_count};
  }

  SidecarClient client_;
};

TEST_F(SessionTable, RouteRepliesAreRefusedWhenLateAndRecordedWhenCurrent) {
  // One reply against one table state. An empty "before" means the table does not know the
  // session, and "after" is checked for failing replies too, since a failure may leave part of the
  // reply stored.
  struct Row {
    const char* what;
    std::optional<Entry> before;
    std::string request_revision;
    std::string reply;
    std::optional<std::string> error;
    std::optional<Entry> after;
    bool preview_recorded = false;
  };
  // Requests are made at revision A, so the first entry is a table that has not moved since, and
  // the second is one that moved to B while the reply was under way.
  const Entry at_a{"A", 3, 10, 5};
  const Entry at_b{"B", 3, 10, 5};
  // With the table at the request's revision, a reply is current and may move the entry. With the
  // table elsewhere, only a reply naming the table's own revision passes, and it changes nothing.
  // Fields are stored one after another, so a page count of 4,294,967,296, one more than 32 bits
  // hold, fails with revision C, model revision 7 and size 1000 already in place while the count
  // stays 5.
  const std::vector<Row> rows{
      {"a session the table does not know records only its preview", std::nullopt, "A",
       R"({"artifactRevisionId": "X", "previewId": "p1", "candidateArtifactRevisionId": "c1"})",
       std::nullopt, std::nullopt, true},
      {"a reply naming the table's newer revision passes and changes nothing", at_b, "A",
       R"({"artifactRevisionId": "B", "modelRevision": 9})", std::nullopt, at_b},
      {"a reply naming the request's revision is late", at_b, "A", R"({"artifactRevisionId": "A"})",
       "editor_response_stale", at_b},
      {"a reply naming another revision is late", at_b, "A", R"({"artifactRevisionId": "C"})",
       "editor_response_stale", at_b},
      {"a late reply naming none records not even its preview", at_b, "A",
       R"({"previewId": "p1", "candidateArtifactRevisionId": "c1"})", "editor_response_stale",
       at_b},
      {"a reply that is no object is late", at_b, "A", "[]", "editor_response_stale", at_b},
      {"a commit reply moves the entry and keeps its page count", at_a, "A",
       R"({"artifactRevisionId": "C", "modelRevision": 7, "fileSize": 1000})", std::nullopt,
       Entry{"C", 7, 1000, 5}},
      {"the largest page count is stored", at_a, "A",
       R"({"artifactRevisionId": "C", "modelRevision": 7, "fileSize": 1000, "pageCount": 4294967295})",
       std::nullopt, Entry{"C", 7, 1000, 4294967295u}},
      {"a page count beyond 32 bits fails after the fields before it", at_a, "A",
       R"({"artifactRevisionId": "C", "modelRevision": 7, "fileSize": 1000, "pageCount": 4294967296})",
       "sidecar_protocol_payload_invalid", Entry{"C", 7, 1000, 5}},
      {"negative and fractional numbers are ignored", at_a, "A",
       R"({"artifactRevisionId": "C", "modelRevision": -1, "fileSize": 7.5, "pageCount": 2})",
       std::nullopt, Entry{"C", 3, 10, 2}},
      {"a revision that is no string changes nothing", at_a, "A",
       R"({"artifactRevisionId": 5, "modelRevision": 9})", std::nullopt, at_a},
      {"a preview whose candidate is null is not recorded", at_a, "A",
       R"({"previewId": "p1", "candidateArtifactRevisionId": null})", std::nullopt, at_a},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // Both tables start empty for each row, so a preview or entry from an earlier row cannot hide
    // a failure.
    client_.session_cache->sessions.clear();
    client_.preview_cache = std::make_shared<PreviewCandidateCache>();
    if (row.before) cache(*row.before);
    auto recorded =
        record_route_reply(client_, {"s", row.request_revision}, Json::parse(row.reply));
    // Turns success into an empty optional, so one comparison covers both an unexpected error and
    // a missing one.
    EXPECT_EQ(recorded ? std::nullopt : std::optional{recorded.error().code}, row.error);
    EXPECT_EQ(cached(), row.after);
    // Looked up for each row, including those that must not record a preview.
    const auto preview = client_.preview_cache->find({"s", "p1"});
    // The stored candidate belongs to the revision the request was made at: the first row's reply
    // names X, yet A is expected here.
    const std::optional<PreviewCandidate> recorded_preview{std::in_place, "s", "A", "c1"};
    EXPECT_EQ(preview, row.preview_recorded ? recorded_preview : std::nullopt);
  }
}

TEST_F(SessionTable, ThePreviewTableNeverHoldsMoreThan1024Entries) {
  // Records one preview under a zero-padded id, p0000 to p1024. The session is not in the session
  // table, so these replies store nothing but their preview.
  auto preview = [this](int number) {
    char id[16];
    std::snprintf(id, sizeof id, "p%04d", number);
    auto recorded = record_route_reply(
        client_, {"s", "A"}, Json{{"previewId", id}, {"candidateArtifactRevisionId", "c"}});
    EXPECT_TRUE(recorded);
    return std::string{id};
  };
  for (int i = 0; i < 1024; ++i) preview(i);
  EXPECT_EQ(client_.preview_cache->size(), 1024u);
  // The 1,025th preview pushes one entry out, which keeps the size at 1024 while the new one is
  // found.
  const std::string newest = preview(1024);
  EXPECT_EQ(client_.preview_cache->size(), 1024u);
  EXPECT_TRUE(client_.preview_cache->find({"s", newest}));
  // A key already present still costs the full table one entry.
  const std::string present = preview(500);
  // Room is made before the key is looked at: 1024 less one is 1023, and writing p0500 again adds
  // nothing. The count relies on the entry pushed out not being p0500 itself.
  EXPECT_EQ(client_.preview_cache->size(), 1023u);
  EXPECT_TRUE(client_.preview_cache->find({"s", present}));
}

TEST_F(SessionTable, SummariesOlderOrContradictingTheTableAreRefused) {
  struct Row {
    std::uint64_t model_revision;
    std::string revision;
    std::optional<std::string> error;
  };
  // The table stands at model revision 6 with r6. A lower model revision is stale, the same one
  // with another revision id is a conflict, and the same pair or a higher model revision is
  // accepted.
  const std::vector<Row> rows{{5, "r6", "editor_response_stale"},
                              {6, "r-other", "editor_revision_conflict"},
                              {6, "r6", std::nullopt},
                              {7, "r-other", std::nullopt}};
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.model_revision) + " " + row.revision);
    // Restores the entry before each row, because an accepted summary replaces it.
    cache(Entry{"r6", 6, 10, 5});
    v2::SessionSummary summary;
    summary.session_id = "s";
    summary.document_id = "d-new";
    summary.artifact_revision_id = row.revision;
    summary.page_count = 2;
    summary.file_size = 99;
    summary.model_revision = row.model_revision;
    // Does three things in one call: checks the summary against the table, stores it if accepted
    // and returns its JSON form.
    auto json = session_summary_json(client_, summary);
    if (row.error) {
      ASSERT_FALSE(json);
      EXPECT_EQ(json.error().code, *row.error);
      EXPECT_EQ(cached(), (Entry{"r6", 6, 10, 5}));
    } else {
      ASSERT_TRUE(json) << json.error().code;
      // The JSON leaves out the model revision, but the stored summary compared below must hold
      // it, because later replies are judged by it.
      EXPECT_EQ(*json,
                Json::parse(R"({"sessionId": "s", "documentId": "d-new", "artifactRevisionId": ")" +
                            row.revision + R"(", "pageCount": 2, "fileSize": 99})"));
      EXPECT_EQ(client_.session_cache->sessions.at("s"), summary);
    }
  }
}

TEST_F(SessionTable, AClientOfAFormerSidecarTouchesNoTable) {
  // The counter is now 2 while the client still has number 1.
  client_.instance_counter->fetch_add(1);
  auto reply = record_route_reply(client_, {"s", "A"},
                                  Json{{"previewId", "p1"}, {"candidateArtifactRevisionId", "c"}});
  ASSERT_FALSE(reply);
  EXPECT_EQ(reply.error().code, "sidecar_instance_changed");
  // An empty summary is enough, as the instance error is expected whatever the summary holds.
  auto json = session_summary_json(client_, v2::SessionSummary{});
  ASSERT_FALSE(json);
  EXPECT_EQ(json.error().code, "sidecar_instance_changed");
  // This client has no connection, so the error shows that the refusal comes before any request is
  // sent.
  auto fetched = get_session_summary(client_, "s");
  ASSERT_FALSE(fetched);
  EXPECT_EQ(fetched.error().code, "sidecar_instance_changed");
  EXPECT_EQ(client_.preview_cache->size(), 0u);
  EXPECT_TRUE(client_.session_cache->sessions.empty());
}

class SessionTableWithSidecar : public test_support::ConnectedSidecarTest {};

// The way of one session through the table against the real engine: opened, committed, a late
// reply of the revision before, then GetSession answers that agree, contradict or lag behind.
TEST_F(SessionTableWithSidecar, ALateReplyIsStaleAndAContradictingSummaryConflicts) {
  // The first GetSession has no scripted reply and is answered from the engine's own state. The
  // next two are fixed: one names another revision at model revision 2, the other goes back to
  // revision-1-1 at model revision 1.
  connect(
      R"("/kelvor.sidecar.v2.SessionService/GetSession": [{"calls": 1},)"
      R"({"calls": 1, "reply": {"sessionId": "session-1", "artifactRevisionId": "revision-other", "modelRevision": 2}},)"
      R"({"calls": 1, "reply": {"sessionId": "session-1", "artifactRevisionId": "revision-1-1", "modelRevision": 1}}])");
  const v2::SessionSummary opened = open_session();
  // Puts the opened session into the table; without an entry, no later reply could be judged late.
  auto json = session_summary_json(*client_, opened);
  ASSERT_TRUE(json) << json.error().code;
  EXPECT_EQ((*json)["artifactRevisionId"], "revision-1-1");

  // Kept from before the commit, so that it can stand for a request made at the old revision.
  const SnapshotReference base{opened.session_id, opened.artifact_revision_id};
  v2::TextCommitRequest request;
  request.context =
      v2::OperationContext{"commit-1", v2::SnapshotRef{base.session_id, base.artifact_revision_id}};
  request.command = v2::DtoEditorTextCommitRequest{.preview_id = preview_text_edit(opened)};
  auto committed =
      send_unary_call<v2::rpc::EditingService::Commit>(*client_, std::move(request), 10s);
  ASSERT_TRUE(committed) << committed.error().code;
  ASSERT_TRUE(committed->artifact_revision_id && committed->model_revision);
  const std::string new_revision = *committed->artifact_revision_id;
  // Moves the entry to the committed revision. From here on the base reference lies behind the
  // table, which is what makes the next reply late.
  ASSERT_TRUE(record_route_reply(*client_, base,
                                 Json{{"artifactRevisionId", new_revision},
                                      {"modelRevision", *committed->model_revision},
                                      {"fileSize", committed->file_size.value_or(0)}}));

  auto late = record_route_reply(*client_, base,
                                 Json{{"artifactRevisionId", base.artifact_revision_id},
                                      {"previewId", "preview-1"},
                                      {"candidateArtifactRevisionId", "candidate-1"}});
  ASSERT_FALSE(late);
  EXPECT_EQ(late.error().code, "editor_response_stale");
  // The refusal comes before the preview is recorded, so a late reply cannot leave a candidate of
  // an outdated revision behind.
  EXPECT_FALSE(client_->preview_cache->find({base.session_id, "preview-1"}));

  auto current = get_session_summary(*client_, opened.session_id);
  ASSERT_TRUE(current) << current.error().code;
  EXPECT_EQ(current->artifact_revision_id, new_revision);
  EXPECT_EQ(current->model_revision, 2u);
  // The order of the codes follows the script: a different revision at the table's model revision
  // 2 conflicts, and model revision 1 is stale.
  for (const char* error : {"editor_revision_conflict", "editor_response_stale"}) {
    auto refused = get_session_summary(*client_, opened.session_id);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, error);
  }
  // The map is read directly here, so the test takes the table's lock itself, shared because it
  // only reads. Neither refused answer may have replaced the entry.
  std::shared_lock lock{client_->session_cache->lock};
  EXPECT_EQ(client_->session_cache->sessions.at(opened.session_id).artifact_revision_id,
            new_revision);
}

}  // namespace
}  // namespace wendle::editor::sidecar
