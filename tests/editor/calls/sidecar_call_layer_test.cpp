// The generic call runner against the real stand-in engine: receive limit, head-only answers,
// extra messages, statuses with details, streams of any size, the client's own time limits.
#include <gtest/gtest.h>

#include "editor/calls/call_runner.hpp"
#include "editor/calls/status_error_code.hpp"
#include "editor/calls/stream_calls.hpp"
#include "tests/editor/connected_sidecar_fixture.hpp"

namespace wendle::editor::sidecar {
namespace {

using namespace std::chrono_literals;
using test_support::ConnectedSidecarTest;
namespace v2 = protocol::v2;

constexpr const char* kListFonts = R"("/kelvor.sidecar.v2.ResourceService/ListFonts")";
constexpr const char* kReadArtifact = R"("/kelvor.sidecar.v2.ArtifactService/ReadArtifact")";

// Gives one JSON member, path and list, without outer braces, so a test can append further members
// after a comma and pass the whole to connect. Entries are used up in order, one per call where
// "calls" is 1, so the calls of a test have to follow the order of its entries.
std::string entries(const char* path, const std::string& list) {
  return std::string{path} + ": [" + list + "]";
}

class SidecarCallLayer : public ConnectedSidecarTest {
 protected:
  std::expected<v2::FontListReply, calls::CallStatus> fonts(
      std::chrono::nanoseconds deadline = 10s) {
    return calls::call_unary<v2::rpc::ResourceService::ListFonts>(
        client_->channel, prepared(v2::EmptyResourceRequest{}, deadline));
  }

  // A head that fails to arrive in time makes this call fail; a refusal or a later failure comes
  // out of the stream's next().
  std::expected<calls::ReplyStream<v2::ArtifactChunk>, calls::CallStatus> read(
      const v2::SessionSummary& session, std::chrono::nanoseconds deadline = 10s) {
    return calls::call_server_streaming<v2::rpc::ArtifactService::ReadArtifact>(
        client_->channel, prepared(whole(session), deadline));
  }

  v2::ReadArtifactRequest whole(const v2::SessionSummary& session) {
    v2::ReadArtifactRequest request;
    request.snapshot = v2::SnapshotRef{session.session_id, session.artifact_revision_id};
    return request;
  }

  // Every message of a stream, then its end (none) or its status.
  struct Drained {
    std::vector<v2::ArtifactChunk> chunks;
    // Messages received before a failure stay in chunks, so a cut stream has both.
    std::optional<calls::CallStatus> status;
  };
  // next() has three outcomes: an error, an empty optional for a clean end, or a message. The
  // error has to be tested first, since *next on a failed result is undefined.
  Drained drain(calls::ReplyStream<v2::ArtifactChunk>& stream) {
    Drained out;
    for (;;) {
      auto next = stream.next();
      if (!next) {
        out.status = next.error();
        return out;
      }
      if (!*next) return out;
      out.chunks.push_back(std::move(**next));
    }
  }
};

TEST_F(SidecarCallLayer, AReplyOfFourMebibytesIsAcceptedAndOneByteMoreIsOutOfRange) {
  // The limit is 4 MiB, 4 * 1024 * 1024 = 4194304 bytes: the first reply meets it exactly, the
  // second exceeds it by one. The third call finds no entry left and gets an ordinary answer.
  connect(entries(kListFonts,
                  R"({"calls": 1, "replyBytes": 4194304}, {"calls": 1, "replyBytes": 4194305})"));
  EXPECT_TRUE(fonts());
  auto over = fonts();
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().code, grpc::StatusCode::OUT_OF_RANGE);
  EXPECT_EQ(over.error().oversized, calls::OversizedMessage::reply);
  EXPECT_EQ(calls::status_error_code(over.error()),
            "sidecar_reply_too_large:detail_limit_bytes=4194304");
  // The connection stays usable.
  EXPECT_TRUE(fonts());
}

// The engine refuses a request over its own receive limit in the same words gRPC uses for a reply
// over ours: the refusal still names the request, and not an unknown outcome.
TEST_F(SidecarCallLayer, ARequestOverTheEnginesLimitIsNamedAsTooLarge) {
  connect();
  const auto search = [&](std::size_t query_bytes) {
    v2::IconSearchRequest request;
    request.query = std::string(query_bytes, 'a');
    return calls::call_unary<v2::rpc::ResourceService::SearchIcons>(client_->channel,
                                                                    prepared(request));
  };
  // 4,000,000 bytes leave 194,304 for the encoding around the query; 6,000,000 are over the limit
  // before any encoding.
  EXPECT_TRUE(search(4'000'000));
  auto over = search(6'000'000);
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().code, grpc::StatusCode::OUT_OF_RANGE);
  EXPECT_EQ(over.error().oversized, calls::OversizedMessage::request);
  EXPECT_EQ(calls::status_error_code(over.error()),
            "sidecar_request_too_large:detail_limit_bytes=4194304");
  EXPECT_TRUE(fonts());
}

TEST_F(SidecarCallLayer, UnaryAnswersWithoutOrWithExtraMessages) {
  // No reply is an error for a unary call. A second message is tolerated if it decodes and fails
  // the call if it does not. A reply followed by status 14, UNAVAILABLE, counts as a failure, so
  // the reply is not handed out.
  connect(entries(kListFonts,
                  R"({"calls": 1, "noReply": true}, {"calls": 1, "extraReply": "copy"},)"
                  R"({"calls": 1, "extraReply": "undecodable"},)"
                  R"({"calls": 1, "reply": {}, "status": {"code": 14, "message": "after"}})"));
  auto none = fonts();
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().code, grpc::StatusCode::INTERNAL);
  EXPECT_EQ(none.error().message, "Missing response message.");

  EXPECT_TRUE(fonts());

  auto undecodable = fonts();
  ASSERT_FALSE(undecodable);
  EXPECT_EQ(undecodable.error().code, grpc::StatusCode::INTERNAL);

  auto after = fonts();
  ASSERT_FALSE(after);
  EXPECT_EQ(after.error().code, grpc::StatusCode::UNAVAILABLE);
}

TEST_F(SidecarCallLayer, AFailingStatusKeepsItsDetailsForTheErrorCode) {
  // The first text joins the reason code with the facts that are present. Code 8 comes without a
  // detail and gets its fixed text. The capital in "Upper" makes the third detail unusable, so
  // code 9 falls back to the outcome-unknown text.
  connect(entries(
      kListFonts,
      R"({"calls": 1, "status": {"code": 14, "message": "m", "errorDetail": {"reasonCode": "editor_font_missing", "operationIndex": 2, "requestId": "r-1"}}},)"
      R"({"calls": 1, "status": {"code": 8, "message": "full"}},)"
      R"({"calls": 1, "status": {"code": 9, "message": "m", "errorDetail": {"reasonCode": "Upper"}}})"));
  auto detailed = fonts();
  ASSERT_FALSE(detailed);
  EXPECT_EQ(detailed.error().code, grpc::StatusCode::UNAVAILABLE);
  EXPECT_EQ(calls::status_error_code(detailed.error()),
            "editor_font_missing:operation_index=2:request_id=r-1");
  auto exhausted = fonts();
  ASSERT_FALSE(exhausted);
  EXPECT_EQ(exhausted.error().code, grpc::StatusCode::RESOURCE_EXHAUSTED);
  EXPECT_EQ(calls::status_error_code(exhausted.error()), "sidecar_resource_exhausted");
  auto unusable = fonts();
  ASSERT_FALSE(unusable);
  EXPECT_EQ(calls::status_error_code(unusable.error()), "sidecar_transport_outcome_unknown");
}

TEST_F(SidecarCallLayer, ZeroLengthRequestsGetTheirLists) {
  // A request with no fields set and a reply given as an empty object must both count as messages;
  // a missing reply would end in INTERNAL, as with noReply.
  connect(entries(kListFonts, R"({"reply": {}})"));
  auto listed = fonts();
  ASSERT_TRUE(listed) << listed.error().message;
}

TEST_F(SidecarCallLayer, AClientDeadlineIsCancelledWithTimeoutExpired) {
  // The first answer is held for 2000 ms against a limit of 200 ms, so the client gives up and
  // reports CANCELLED. The second call has 10 s, which leaves the sidecar's status as the one that
  // arrives.
  connect(
      entries(kListFonts,
              R"({"calls": 1, "delayMs": 2000}, {"calls": 1, "loseReply": "deadline-exceeded"})"));
  auto late = fonts(200ms);
  ASSERT_FALSE(late);
  EXPECT_EQ(late.error().code, grpc::StatusCode::CANCELLED);
  EXPECT_EQ(late.error().message, "Timeout expired");
  // The sidecar's own DEADLINE_EXCEEDED stays what it is.
  auto sent = fonts();
  ASSERT_FALSE(sent);
  EXPECT_EQ(sent.error().code, grpc::StatusCode::DEADLINE_EXCEEDED);
}

TEST_F(SidecarCallLayer, AStreamCarriesADocumentOfAnySizeInOrder) {
  connect(
      R"("/kelvor.sidecar.v2.SessionService/OpenSession": [{"calls": 1, "documentBytes": 3000000}])");
  const auto session = open_session();
  auto stream = read(session);
  ASSERT_TRUE(stream);
  auto drained = drain(*stream);
  ASSERT_FALSE(drained.status) << drained.status->message;
  ASSERT_GE(drained.chunks.size(), 2u);
  ASSERT_EQ(drained.chunks[0].part.index(), v2::ArtifactChunk::Part::metadata);
  std::uint64_t offset = 0;
  // Starts at 1 because the first message is metadata. In pieces of at most 262144 bytes, 3000000
  // bytes need at least 12. An offset must equal the sum of the sizes before it, which shows up
  // gaps, repeats and swaps; the final sum shows a missing tail.
  for (std::size_t i = 1; i < drained.chunks.size(); ++i) {
    const auto& data = std::get<v2::ArtifactChunk::Part::data>(drained.chunks[i].part);
    EXPECT_EQ(data.offset, offset);
    EXPECT_LE(data.content.size(), 262144u);
    offset += data.content.size();
  }
  EXPECT_EQ(offset, 3000000u);
}

TEST_F(SidecarCallLayer, StreamEndsStatusesAndTheLimitPerMessage) {
  // Five reads use the five ReadArtifact entries in turn. The document has to be larger than
  // 4194300 bytes, or the last two chunk sizes could not be filled by one message.
  connect(
      entries(
          kReadArtifact,
          R"({"calls": 1, "noReply": true},)"
          R"({"calls": 1, "status": {"code": 5, "message": "gone", "errorDetail": {"reasonCode": "editor_session_not_found"}}},)"
          R"({"calls": 1, "stream": {"stopAfterBytes": 300000}, "status": {"code": 14}},)"
          R"({"calls": 1, "stream": {"chunkBytes": 4194200}},)"
          R"({"calls": 1, "stream": {"chunkBytes": 4194300}})") +
      R"(, "/kelvor.sidecar.v2.SessionService/OpenSession": [{"calls": 1, "documentBytes": 9000000}])");
  const auto session = open_session();

  // Zero messages and a good status make a valid stream: next() succeeds with an empty optional,
  // where a unary call reports a missing message.
  auto empty = read(session);
  ASSERT_TRUE(empty);
  auto first = empty->next();
  ASSERT_TRUE(first);
  EXPECT_FALSE(*first);

  // A refusal without any message comes from the first read (grpc++ does not tell it apart
  // from a head that is followed by messages).
  auto refused = read(session);
  ASSERT_TRUE(refused);
  auto refusal = refused->next();
  ASSERT_FALSE(refusal);
  EXPECT_EQ(calls::status_error_code(refusal.error()), "editor_session_not_found");

  auto cut = read(session);
  ASSERT_TRUE(cut);
  auto partial = drain(*cut);
  ASSERT_TRUE(partial.status);
  EXPECT_EQ(partial.status->code, grpc::StatusCode::UNAVAILABLE);
  EXPECT_GE(partial.chunks.size(), 2u);

  // A data message of 4194200 content bytes stays within 4 MiB encoded; 4194300 does not.
  auto within = read(session);
  ASSERT_TRUE(within);
  auto read_within = drain(*within);
  EXPECT_FALSE(read_within.status) << read_within.status->message;
  // The length prefix of 4194300 takes four bytes and its tag at least one, so the content field
  // alone comes to 4194305, one over the limit.
  auto over = read(session);
  ASSERT_TRUE(over);
  auto read_over = drain(*over);
  ASSERT_TRUE(read_over.status);
  EXPECT_EQ(read_over.status->code, grpc::StatusCode::OUT_OF_RANGE);
  EXPECT_EQ(calls::status_error_code(*read_over.status),
            "sidecar_reply_too_large:detail_limit_bytes=4194304");
  // Just the metadata: the first data message is already over the limit.
  EXPECT_EQ(read_over.chunks.size(), 1u);
}

// After the response head the client still bounds the call, at its deadline plus a grace: a
// stream that stalls there ends as a late head does, whether it is read to its next message or
// raced against a later time point; and the reads always wait at least that long.
TEST_F(SidecarCallLayer, AStreamThatStallsAfterItsHeadEndsAtItsDeadlinePlusTheGrace) {
  connect(
      entries(kReadArtifact, R"({"calls": 2, "stream": {"stallAfterHead": true}})") +
      R"(, "/kelvor.sidecar.v2.SessionService/OpenSession": [{"calls": 1, "documentBytes": 10000}])");
  const auto session = open_session();
  constexpr auto kDeadline = 300ms;
  for (const bool raced : {false, true}) {
    SCOPED_TRACE(raced ? "raced against a later time point" : "read to its next message");
    // Taken before the call starts, so the wait for the head is counted too; taken after read(),
    // the lower bound below could fail on a correct run.
    const auto started = std::chrono::steady_clock::now();
    auto stalled = read(session, kDeadline);
    ASSERT_TRUE(stalled);
    using Read = calls::ReplyStream<v2::ArtifactChunk>::Read;
    // next_until() adds an outer optional, empty when its time point comes first; the plain read
    // is wrapped in the same type so that one set of checks serves both. One minute must lie
    // beyond the call's limit, or the race would come back empty.
    const std::optional<Read> item =
        raced ? stalled->next_until(started + 1min) : std::optional<Read>{stalled->next()};
    const auto took = std::chrono::steady_clock::now() - started;
    ASSERT_TRUE(item);
    ASSERT_FALSE(*item);
    EXPECT_EQ(item->error().code, grpc::StatusCode::CANCELLED);
    EXPECT_EQ(item->error().message, "Timeout expired");
    EXPECT_EQ(calls::status_error_code(item->error()), "sidecar_subscription_cancelled");
    EXPECT_GE(took, kDeadline + calls::kCallDeadlineGrace);
    EXPECT_LT(took, kDeadline + calls::kCallDeadlineGrace + 1s);
  }
}

// Within that bound a stream runs on past its deadline, and a read can be raced against a time
// point without losing its message.
TEST_F(SidecarCallLayer, AStreamRunsOnPastItsDeadlineWithinTheGrace) {
  // 10000 bytes in pieces of 2000 make five data messages, six with the metadata. At 100 ms a
  // piece they take more than twice the 200 ms deadline, and have to finish before the grace runs
  // out.
  connect(
      entries(kReadArtifact, R"({"calls": 1, "stream": {"chunkBytes": 2000, "pieceDelayMs": 100}},)"
                             R"({"calls": 1, "stream": {"pieceDelayMs": 400}})") +
      R"(, "/kelvor.sidecar.v2.SessionService/OpenSession": [{"calls": 1, "documentBytes": 10000}])");
  const auto session = open_session();

  const auto started = std::chrono::steady_clock::now();
  auto slow = read(session, 200ms);
  ASSERT_TRUE(slow);
  auto drained = drain(*slow);
  ASSERT_FALSE(drained.status) << drained.status->message;
  EXPECT_EQ(drained.chunks.size(), 6u);
  EXPECT_GT(std::chrono::steady_clock::now() - started, 400ms);

  auto paced = read(session);
  ASSERT_TRUE(paced);
  auto metadata = paced->next();
  ASSERT_TRUE(metadata && *metadata);
  EXPECT_EQ((*metadata)->part.index(), v2::ArtifactChunk::Part::metadata);
  // The piece is 400 ms away: two short waits come back empty, and the read they leave in flight
  // then delivers it.
  for (int i = 0; i < 2; ++i)
    EXPECT_FALSE(paced->next_until(std::chrono::steady_clock::now() + 50ms));
  // 5 s is well above what is left of the 400 ms, so an empty result here would mean that the
  // pending read was lost.
  auto piece = paced->next_until(std::chrono::steady_clock::now() + 5s);
  ASSERT_TRUE(piece);
  ASSERT_TRUE(*piece && **piece);
  // Offset 0 proves that neither short wait swallowed the first piece.
  EXPECT_EQ(std::get<v2::ArtifactChunk::Part::data>((**piece)->part).offset, 0u);
  auto rest = drain(*paced);
  EXPECT_FALSE(rest.status);
}

TEST_F(SidecarCallLayer, AStreamWhoseHeadIsLateIsCancelledWithTimeoutExpired) {
  connect(entries(kReadArtifact, R"({"calls": 1, "delayMs": 2000})"));
  const auto session = open_session();
  auto late = read(session, 200ms);
  ASSERT_FALSE(late);
  EXPECT_EQ(late.error().code, grpc::StatusCode::CANCELLED);
  EXPECT_EQ(late.error().message, "Timeout expired");
}

}  // namespace
}  // namespace wendle::editor::sidecar
