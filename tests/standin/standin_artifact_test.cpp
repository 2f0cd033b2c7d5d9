// ReadArtifact of the stand-in engine: whole documents of any size with their digest, ranges,
// refusals, and the stream faults a script asks for.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>

#include "base/sha256.hpp"
#include "kelvor/sidecar/v2/editing.grpc.pb.h"
#include "kelvor/sidecar/v2/sessions.grpc.pb.h"
#include "tests/editor/test_pdf.hpp"
#include "tests/standin/standin_test_client.hpp"

namespace wendle::editor::sidecar {
namespace {

using namespace std::chrono_literals;
namespace pb = kelvor::sidecar::v2;

// Everything one ReadArtifact stream delivered.
struct StreamRead {
  // Kept as a list, so that a test can tell one metadata frame from none or from several.
  std::vector<pb::ArtifactChunk> metadata_frames;
  std::vector<std::pair<std::uint64_t, std::size_t>> pieces;  // offset and size of each data frame
  std::string bytes;
  // Counts each message, whatever it holds, so 0 means that nothing arrived before the status.
  std::size_t frames = 0;
  grpc::Status status;

  // Throws if no metadata came, so it is meant for reads that delivered some; refused reads are
  // checked through frames and status.
  const pb::ArtifactMetadata& metadata() const { return metadata_frames.at(0).metadata(); }
};

// The tests use a gRPC client directly, without the shell's routes, so they see the frames and
// status codes as the engine sends them.
class StandInArtifact : public test_support::StandInClientTest {
 protected:
  // Starts the engine whose first OpenSession generates `document_bytes`, with `read_entries`
  // as the script of ReadArtifact, and opens that session.
  void start_with_document(std::uint64_t document_bytes, const std::string& read_entries = "[]") {
    // The script is JSON put together as text, so read_entries must be a complete array. The
    // generated size applies to the first OpenSession only, and the default "[]" leaves
    // ReadArtifact to behave normally.
    start_engine(R"({"methods": {
        "/kelvor.sidecar.v2.SessionService/OpenSession": [{"calls": 1, "documentBytes": )" +
                 std::to_string(document_bytes) + R"(}],
        "/kelvor.sidecar.v2.ArtifactService/ReadArtifact": )" +
                 read_entries + "}}");
    pb::OpenSessionRequest request;
    request.set_request_id("open-1");
    request.set_authorized_pdf_path("/generated.pdf");
    ASSERT_TRUE(call<pb::SessionService>("OpenSession", context().get(), request, &session_).ok());
  }

  // Offset and length stay unset, which asks for the whole revision. That is not the same as a
  // length of 0, which the engine refuses.
  pb::ReadArtifactRequest whole(const pb::SessionSummary& session) const {
    pb::ReadArtifactRequest request;
    request.mutable_snapshot()->set_session_id(session.session_id());
    request.mutable_snapshot()->set_artifact_revision_id(session.artifact_revision_id());
    return request;
  }

  StreamRead read(const pb::ReadArtifactRequest& request) {
    StreamRead out;
    // The context carries the call and must live until the reader is done, so it is held in a
    // local and not passed as a temporary.
    auto client = context(60s);
    auto reader =
        stream<pb::ArtifactService, pb::ArtifactChunk>("ReadArtifact", client.get(), request);
    pb::ArtifactChunk chunk;
    // Read returns false both at a normal end and on a failure. Only Finish, called after the
    // loop, tells the two apart.
    while (reader->Read(&chunk)) {
      ++out.frames;
      if (chunk.has_metadata()) {
        out.metadata_frames.push_back(chunk);
      } else if (chunk.has_data()) {
        // The offset is recorded as sent and the content is appended in order of arrival, so a
        // wrong offset shows in pieces but does not disturb bytes.
        out.pieces.emplace_back(chunk.data().offset(), chunk.data().content().size());
        out.bytes += chunk.data().content();
      }
    }
    out.status = reader->Finish();
    return out;
  }

  pb::SessionSummary session_;
};

TEST_F(StandInArtifact, SixtyFourMebibytesStreamInOrderedPiecesWithTheirDigest) {
  constexpr std::uint64_t kSize = 64ull << 20;
  start_with_document(kSize);
  EXPECT_EQ(session_.file_size(), kSize);

  auto started = std::chrono::steady_clock::now();
  StreamRead got = read(whole(session_));
  ASSERT_TRUE(got.status.ok()) << got.status.error_message();
  // Tighter than the 60 seconds given to the read's context, so a slow stream fails here before it
  // is cut off.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 30s);

  ASSERT_EQ(got.metadata_frames.size(), 1u);
  EXPECT_TRUE(got.metadata_frames[0].has_metadata()) << "the first frame is the metadata";
  const auto& metadata = got.metadata();
  EXPECT_EQ(metadata.snapshot().session_id(), session_.session_id());
  EXPECT_EQ(metadata.snapshot().artifact_revision_id(), session_.artifact_revision_id());
  EXPECT_EQ(metadata.total_length(), kSize);
  EXPECT_EQ(metadata.offset(), 0u);
  EXPECT_EQ(metadata.length(), kSize);
  EXPECT_EQ(metadata.mime_type(), "application/pdf");

  // Each piece must start where the one before it ended, which rules out gaps, overlaps and
  // reordering. With pieces of the full 262144 bytes, 64 MiB takes 256 of them.
  std::uint64_t expected_offset = 0;
  for (const auto& [offset, size] : got.pieces) {
    ASSERT_EQ(offset, expected_offset);
    ASSERT_GE(size, 1u);
    ASSERT_LE(size, 262144u);
    expected_offset += size;
  }
  EXPECT_EQ(got.bytes.size(), kSize);
  // The announced digest comes before the data, so it is checked against a hash of the bytes put
  // together here.
  EXPECT_EQ(base::sha256_hex(got.bytes), metadata.sha256());

  // The same size is the same document, also in another run of the engine.
  std::string digest = metadata.sha256();
  // The first engine has to end before the next one starts. The second start also overwrites
  // session_ with the new run's session, which the read below uses.
  stop_engine();
  start_with_document(kSize);
  StreamRead again = read(whole(session_));
  ASSERT_TRUE(again.status.ok());
  EXPECT_EQ(again.metadata().sha256(), digest);
}

TEST_F(StandInArtifact, ARangeAndAnEarlierRevisionReadTheirOwnBytes) {
  start_engine();
  // A real document of some 700 kB: its page's content is one comment of bytes that do not
  // compress.
  std::string noise = "%";
  // A linear congruential generator with a fixed start, so each run builds the same document. The
  // unsigned product wraps modulo 2^32, and the loop ends on the size of the text, not on x.
  for (std::uint32_t x = 1; noise.size() < 700000;) {
    x = x * 1664525u + 1013904223u;
    // Takes the top eight bits, since the low bits of such a generator repeat after short periods.
    const char byte = static_cast<char>(x >> 24);
    // A line break would end the PDF comment that the leading "%" opens and turn the rest into
    // page content, so both kinds become spaces.
    noise.push_back(byte == '\n' || byte == '\r' ? ' ' : byte);
  }
  const std::string document =
      test_pdf::make_one_page_pdf("<< /Type /Page /MediaBox [0 0 200 300] >>", noise + "\n");
  // Makes sure that the range read below, bytes 100 to 300099, lies inside the document.
  ASSERT_GT(document.size(), 600000u);
  std::ofstream(dir_.path() / "doc.pdf", std::ios::binary) << document;
  pb::OpenSessionRequest open;
  open.set_request_id("open-1");
  open.set_authorized_pdf_path((dir_.path() / "doc.pdf").string());
  ASSERT_TRUE(call<pb::SessionService>("OpenSession", context().get(), open, &session_).ok());

  auto range = whole(session_);
  range.set_offset(100);
  // Longer than one piece of 262144 bytes, so the range has to be put together from several data
  // frames.
  range.set_length(300000);
  StreamRead part = read(range);
  ASSERT_TRUE(part.status.ok());
  EXPECT_EQ(part.metadata().total_length(), document.size());
  EXPECT_EQ(part.metadata().offset(), 100u);
  EXPECT_EQ(part.metadata().length(), 300000u);
  EXPECT_EQ(part.metadata().sha256(), base::sha256_hex(document)) << "the digest of the whole";
  ASSERT_FALSE(part.pieces.empty());
  // Offsets in data frames count from the start of the document, not of the range: the first is
  // 100, not 0.
  EXPECT_EQ(part.pieces.front().first, 100u);
  EXPECT_EQ(part.bytes, document.substr(100, 300000));

  pb::TextCommitRequest commit;
  commit.mutable_context()->set_request_id("commit-1");
  *commit.mutable_context()->mutable_snapshot() = whole(session_).snapshot();
  // The commit needs a preview made in the same session, and its snapshot names the revision that
  // the edit starts from.
  commit.mutable_command()->set_preview_id(preview_text_edit(session_));
  pb::DtoEditorTextCommitResult committed;
  ASSERT_TRUE(call<pb::EditingService>("Commit", context().get(), commit, &committed).ok());
  // session_ still names the revision from before the commit, so this read shows that committing
  // leaves the older bytes readable.
  StreamRead old = read(whole(session_));
  ASSERT_TRUE(old.status.ok());
  EXPECT_EQ(old.bytes, document);
  pb::SessionSummary current = session_;
  current.set_artifact_revision_id(committed.artifact_revision_id());
  StreamRead latest = read(whole(current));
  ASSERT_TRUE(latest.status.ok());
  EXPECT_EQ(latest.bytes.size(), committed.file_size());
  // The new revision begins with the old document unchanged, so the edit is appended behind it.
  EXPECT_TRUE(latest.bytes.starts_with(document));
  EXPECT_EQ(latest.metadata().sha256(), base::sha256_hex(latest.bytes));
}

TEST_F(StandInArtifact, RequestsOutsideARevisionAreRefusedWithADetail) {
  start_with_document(1000);
  struct Case {
    const char* name;
    std::function<void(pb::ReadArtifactRequest&)> change;
    grpc::StatusCode code;
    const char* reason;
  };
  // The document has 1000 bytes, so its last offset is 999. Offset 1000 is already outside, and
  // 999 with length 2 would end at 1001. A length of 0 is an invalid argument wherever it starts,
  // and unknown ids are reported as not found instead of out of range.
  const std::vector<Case> cases{
      {"length 0", [](auto& r) { r.set_length(0); }, grpc::StatusCode::INVALID_ARGUMENT,
       "editor_range_invalid"},
      {"offset at the end", [](auto& r) { r.set_offset(1000); }, grpc::StatusCode::OUT_OF_RANGE,
       "editor_range_invalid"},
      {"past the end", [](auto& r) { r.set_offset(999), r.set_length(2); },
       grpc::StatusCode::OUT_OF_RANGE, "editor_range_invalid"},
      {"other revision", [](auto& r) { r.mutable_snapshot()->set_artifact_revision_id("x"); },
       grpc::StatusCode::NOT_FOUND, "editor_revision_not_found"},
      {"other session", [](auto& r) { r.mutable_snapshot()->set_session_id("session-7"); },
       grpc::StatusCode::NOT_FOUND, "editor_session_not_found"},
  };
  for (const auto& c : cases) {
    // Each case changes a fresh request, so exactly one thing is wrong with it.
    auto request = whole(session_);
    c.change(request);
    StreamRead got = read(request);
    EXPECT_EQ(got.status.error_code(), c.code) << c.name;
    // The refusal comes before the metadata frame, so a client never sees the start of a stream
    // that is not allowed.
    EXPECT_EQ(got.frames, 0u) << c.name;
    auto detail = test_support::detail_of(got.status);
    ASSERT_TRUE(detail) << c.name;
    EXPECT_EQ(detail->reason_code(), c.reason) << c.name;
  }
  // The counterpart to the refused ranges: 999 + 1 = 1000 ends exactly at the document's end and
  // is accepted.
  auto last_byte = whole(session_);
  last_byte.set_offset(999);
  last_byte.set_length(1);
  StreamRead one = read(last_byte);
  ASSERT_TRUE(one.status.ok());
  EXPECT_EQ(one.pieces.size(), 1u) << "a one-byte range has exactly one data frame";
}

// One engine plays the script's stream faults to consecutive reads of a 1,000,000-byte document.
TEST_F(StandInArtifact, TheScriptBendsTheStream) {
  // Static, because the lambdas below capture nothing and the comparison macros bind their
  // arguments by reference.
  static constexpr std::uint64_t kSize = 1000000;
  struct Case {
    const char* entry;
    std::function<void(const StreamRead&, const std::string& digest)> check;
  };
  // Each entry covers one call, so the order of this table is the order in which the reads meet
  // the faults. Each check looks at what the client received, including streams that end with an
  // OK status although their bytes do not match the metadata.
  const std::vector<Case> cases{
      {R"({"calls": 1, "stream": {"chunkBytes": 262145}})",
       [](const StreamRead& got, const std::string&) {
         ASSERT_TRUE(got.status.ok());
         // One byte more than the 262144 that a piece has at most in an unscripted read.
         EXPECT_EQ(got.pieces.front().second, 262145u);
       }},
      {R"({"calls": 1, "stream": {"chunkBytes": 1000}})",
       [](const StreamRead& got, const std::string&) {
         // 1,000,000 bytes in pieces of 1000 make 1000 data frames.
         EXPECT_EQ(got.pieces.size(), 1000u);
         EXPECT_EQ(got.bytes.size(), kSize);
       }},
      {R"({"calls": 1, "stream": {"stopAfterBytes": 999999}})",
       [](const StreamRead& got, const std::string&) {
         ASSERT_TRUE(got.status.ok());
         // The metadata still announces the full length. Only counting the bytes shows that one is
         // missing, since the status is OK.
         EXPECT_EQ(got.metadata().length(), kSize);
         EXPECT_EQ(got.bytes.size(), kSize - 1);
       }},
      {R"({"calls": 1, "stream": {"stopAfterBytes": 300000}, "status": {"code": 14}})",
       [](const StreamRead& got, const std::string&) {
         EXPECT_EQ(got.status.error_code(), grpc::StatusCode::UNAVAILABLE);
         EXPECT_EQ(got.metadata_frames.size(), 1u);
         EXPECT_EQ(got.bytes.size(), 300000u) << "the pieces come before the status";
       }},
      {R"({"calls": 1, "stream": {"offsetShift": 1}})",
       [](const StreamRead& got, const std::string&) {
         // The shift touches the first piece only: its offset 0 becomes 1, while the second keeps
         // its true offset 262144.
         EXPECT_EQ(got.pieces.at(0).first, 1u);
         EXPECT_EQ(got.pieces.at(1).first, 262144u);
       }},
      {R"({"calls": 1, "stream": {"digest": "not-a-digest"}})",
       [](const StreamRead& got, const std::string&) {
         EXPECT_EQ(got.metadata().sha256(), "not-a-digest");
       }},
      {R"({"calls": 1, "stream": {"upperCaseDigest": true}})",
       [](const StreamRead& got, const std::string& digest) {
         std::string upper = digest;
         // The cast to unsigned char is needed because toupper is undefined for negative values.
         for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
         EXPECT_EQ(got.metadata().sha256(), upper);
       }},
      {R"({"calls": 1, "stream": {"announcedLength": 1000001}})",
       [](const StreamRead& got, const std::string&) {
         // Only the announcement grows by one; the data that follows is the real document.
         EXPECT_EQ(got.metadata().total_length(), kSize + 1);
         EXPECT_EQ(got.metadata().length(), kSize + 1);
         EXPECT_EQ(got.bytes.size(), kSize);
       }},
      {R"({"calls": 1, "noReply": true})",
       [](const StreamRead& got, const std::string&) {
         // An OK status without a single frame, not even the metadata.
         EXPECT_TRUE(got.status.ok());
         EXPECT_EQ(got.frames, 0u);
       }},
      {R"({"calls": 1, "status": {"code": 5, "errorDetail": {"reasonCode": "editor_gone"}}})",
       [](const StreamRead& got, const std::string&) {
         EXPECT_EQ(got.status.error_code(), grpc::StatusCode::NOT_FOUND);
         EXPECT_EQ(got.frames, 0u);
         ASSERT_TRUE(test_support::detail_of(got.status));
         EXPECT_EQ(test_support::detail_of(got.status)->reason_code(), "editor_gone");
       }},
      // The client's receive limit is 4 MiB: a first message of exactly that size passes.
      {R"({"calls": 1, "replyBytes": 4194304})",
       [](const StreamRead& got, const std::string& digest) {
         // 4 * 1024 * 1024 = 4194304. The padding must leave the digest and the data as they are.
         ASSERT_TRUE(got.status.ok()) << got.status.error_message();
         EXPECT_EQ(got.metadata().sha256(), digest);
         EXPECT_EQ(got.bytes.size(), kSize);
       }},
      {R"({"calls": 1, "replyBytes": 4194305})",
       [](const StreamRead& got, const std::string&) {
         // One byte over the limit, and the client's own library rejects the message, so no frame
         // reaches the reader.
         EXPECT_EQ(got.status.error_code(), grpc::StatusCode::RESOURCE_EXHAUSTED);
         EXPECT_EQ(got.frames, 0u);
       }},
  };
  std::string entries = "[";
  for (const auto& c : cases) entries += std::string(c.entry) + ",";
  // Replaces the comma after the last entry with the closing bracket. This relies on the table not
  // being empty.
  entries.back() = ']';
  start_with_document(kSize, entries);

  std::vector<StreamRead> reads;
  // All the faulty reads come first, one for each entry; any read added in between would use up an
  // entry and shift the rest.
  for (std::size_t i = 0; i < cases.size(); ++i) reads.push_back(read(whole(session_)));
  StreamRead plain = read(whole(session_));
  ASSERT_TRUE(plain.status.ok()) << "once the entries are used up the engine behaves";
  ASSERT_EQ(base::sha256_hex(plain.bytes), plain.metadata().sha256());
  // The checks wait until here because some of them need the document's true digest, which the
  // plain read supplies once its bytes have been hashed and compared.
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].entry);
    cases[i].check(reads[i], plain.metadata().sha256());
  }
}

}  // namespace
}  // namespace wendle::editor::sidecar
