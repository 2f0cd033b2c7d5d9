// Reading a whole document piece by piece against the real stand-in engine: the pieces in order
// with their digest checked, and every stream fault with its error code.
#include "editor/sidecar/artifact_stream.hpp"

#include <gtest/gtest.h>

#include "base/sha256.hpp"
#include "tests/editor/connected_sidecar_fixture.hpp"

namespace wendle::editor::sidecar {
namespace {

using namespace std::chrono_literals;
using test_support::ConnectedSidecarTest;

// Reads a generated document through ArtifactStream while a scripted engine either behaves or
// breaks one rule per call. The fixture connects with the script, opens a session and keeps its
// ids in snapshot_, so start() has to run before snapshot_ is read. read_all() then opens a
// stream, joins its pieces and compares the digest, so a fault at any of these stages comes back
// as one error code the tests can compare.
constexpr std::uint64_t kDocumentBytes = 1000000;

class ArtifactStreamTest : public ConnectedSidecarTest {
 protected:
  // Starts the engine with a generated document and `entries` for ReadArtifact, and opens it.
  void start(const std::string& entries = {}) {
    // These are members of the script's "methods" object without its outer braces, so a further
    // method is added after a comma.
    std::string script =
        R"("/kelvor.sidecar.v2.SessionService/OpenSession": [{"calls": 1, "documentBytes": )" +
        std::to_string(kDocumentBytes) + "}]";
    if (!entries.empty())
      script += R"(, "/kelvor.sidecar.v2.ArtifactService/ReadArtifact": [)" + entries + "]";
    connect(script);
    const auto session = open_session();
    snapshot_ = SnapshotReference{session.session_id, session.artifact_revision_id};
  }

  // Every piece of the whole document, or the first error, whether at the open, later or in the
  // digest of the whole.
  base::Result<std::string> read_all(const SnapshotReference& snapshot) {
    auto stream = ArtifactStream::open(*client_, snapshot, 120s);
    if (!stream) return base::fail(stream.error());
    // Set only once an open succeeds; after a refused open it still holds the length from the read
    // before.
    total_length_ = stream->total_length();
    std::string bytes;
    for (;;) {
      auto piece = stream->next_piece();
      if (!piece) return base::fail(piece.error());
      // An empty optional marks the end of the stream, and only then are all bytes there to be
      // hashed.
      if (!*piece) {
        auto digest = matches_announced_digest(*stream, base::sha256_hex(bytes));
        if (!digest) return base::fail(digest.error());
        return bytes;
      }
      // Each piece must begin where the collected bytes end, so a gap or overlap shows here. With
      // at most 262144 bytes a piece, 1000000 bytes take at least four pieces.
      EXPECT_EQ((*piece)->offset, bytes.size());
      EXPECT_LE((*piece)->content.size(), 262144u);
      for (const auto run : (*piece)->content.runs()) bytes.append(run.begin(), run.end());
    }
  }

  SnapshotReference snapshot_;
  std::uint64_t total_length_ = 0;
};

TEST_F(ArtifactStreamTest, TheWholeDocumentArrivesInCheckedPieces) {
  start();
  auto bytes = read_all(snapshot_);
  ASSERT_TRUE(bytes) << bytes.error().code;
  EXPECT_EQ(bytes->size(), kDocumentBytes);
  EXPECT_EQ(total_length_, kDocumentBytes);

  auto other_revision = read_all(SnapshotReference{snapshot_.session_id, "revision-9"});
  ASSERT_FALSE(other_revision);
  EXPECT_EQ(other_revision.error().code, "editor_revision_not_found");
}

TEST_F(ArtifactStreamTest, EveryStreamFaultGivesItsCode) {
  // Several cases sit right at a limit. An announced length of 536870913 is refused as an identity
  // mismatch, while 536870912 is accepted and fails only as incomplete, because the document ends
  // at 1000000 bytes. Announcing 999999 makes the data run one byte over, a sequence error.
  const std::vector<std::pair<const char*, std::string_view>> cases{
      {R"({"noReply": true})", "sidecar_bytes_metadata_missing"},
      {R"({"stream": {"skipMetadata": true}})", "sidecar_bytes_metadata_missing"},
      {R"({"stream": {"emptyFrame": true}})", "sidecar_bytes_sequence_invalid"},
      {R"({"stream": {"repeatMetadata": true}})", "sidecar_bytes_sequence_invalid"},
      {R"({"stream": {"emptyPiece": true}})", "sidecar_bytes_sequence_invalid"},
      {R"({"stream": {"offsetShift": -1}})", "sidecar_bytes_sequence_invalid"},
      {R"({"stream": {"chunkBytes": 262145}})", "sidecar_bytes_sequence_invalid"},
      {R"({"stream": {"announcedLength": 999999}})", "sidecar_bytes_sequence_invalid"},
      {R"({"stream": {"metadata": {"noSnapshot": true}}})", "sidecar_bytes_identity_mismatch"},
      {R"({"stream": {"metadata": {"snapshot": {"sessionId": "session-1", "artifactRevisionId": "revision-1-2"}}}})",
       "sidecar_bytes_identity_mismatch"},
      {R"({"stream": {"metadata": {"offset": 1}}})", "sidecar_bytes_identity_mismatch"},
      {R"({"stream": {"metadata": {"length": 999999}}})", "sidecar_bytes_identity_mismatch"},
      {R"({"stream": {"announcedLength": 0}})", "sidecar_bytes_identity_mismatch"},
      {R"({"stream": {"announcedLength": 536870913}})", "sidecar_bytes_identity_mismatch"},
      {R"({"stream": {"announcedLength": 536870912}})", "sidecar_bytes_incomplete"},
      {R"({"stream": {"stopAfterBytes": 999999}})", "sidecar_bytes_incomplete"},
      {R"({"stream": {"upperCaseDigest": true}})", "sidecar_bytes_digest_mismatch"},
      {R"({"stream": {"digest": "abc"}})", "sidecar_bytes_digest_mismatch"},
      {R"({"status": {"code": 5, "errorDetail": {"reasonCode": "editor_gone"}}})", "editor_gone"},
      {R"({"stream": {"stopAfterBytes": 300000}, "status": {"code": 14}})",
       "sidecar_transport_outcome_unknown"},
  };
  std::string entries;
  // entry + 1 skips the case's opening brace so that "calls" can go in front: {"noReply": true}
  // becomes {"calls": 1, "noReply": true}. Each case must therefore be a non-empty object starting
  // with its brace.
  for (const auto& [entry, code] : cases)
    entries += std::string(entries.empty() ? "" : ", ") + R"({"calls": 1, )" + (entry + 1);
  start(entries);
  // Entries are used up in call order, so this loop must follow the order of the table, with one
  // read per case.
  for (const auto& [entry, code] : cases) {
    auto got = read_all(snapshot_);
    ASSERT_FALSE(got) << entry;
    EXPECT_EQ(got.error().code, code) << entry;
  }
  EXPECT_TRUE(read_all(snapshot_)) << "once the entries are used up the engine behaves";
}

}  // namespace
}  // namespace wendle::editor::sidecar
