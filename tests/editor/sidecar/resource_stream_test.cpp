// Resource reads against the real stand-in engine: library assets by id, every stream fault the
// engine can play with its error code and no bytes, the client's byte budget shared by reads in
// flight, a sidecar replaced during a read, and a stream that outlasts its call's deadline.
#include "editor/sidecar/resource_stream.hpp"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "base/sha256.hpp"
#include "tests/editor/connected_sidecar_fixture.hpp"

namespace wendle::editor::sidecar {
namespace {

using namespace std::chrono_literals;
using test_support::ConnectedSidecarTest;
namespace v2 = protocol::v2;
using Resource = v2::ResourceRequest::Resource;

// Reads resources through a connected client and compares the bytes or the error code that come
// back. The engine follows a script given to connect(): under the method's path stands a list of
// entries, and an entry with a call count of 1 serves one read before the next entry takes over.
// Reads must therefore be made in the order of the entries. A read reserves its announced length
// in the client's byte budget, so the tests also check that the reservation is gone once the read
// has ended.
constexpr const char* kReadResource = R"("/kelvor.sidecar.v2.ResourceService/ReadResource")";
constexpr std::uint64_t kMiB = 1024 * 1024;

// Gives one JSON member, not a whole object; the quotes around the path are already part of the
// constant.
std::string methods(const std::string& entries) {
  return std::string{kReadResource} + ": [" + entries + "]";
}

class ResourceStream : public ConnectedSidecarTest {
 protected:
  // A page output of session s-1 at revision r-1, the whole of it unless a length is given.
  static v2::ResourceRequest page_output(std::uint64_t offset = 0,
                                         std::optional<std::uint64_t> length = std::nullopt) {
    v2::ResourceRequest request;
    request.snapshot = v2::SnapshotRef{"s-1", "r-1"};
    request.offset = offset;
    request.length = length;
    request.resource = Resource{std::in_place_index<Resource::page_output>};
    return request;
  }

  // Dereferences client_, so a test has to call connect() first. The default of 10 s leaves room
  // for the slowest stream scripted here, which takes about 5 s.
  base::Result<std::vector<std::uint8_t>> read(v2::ResourceRequest request,
                                               std::chrono::nanoseconds deadline = 10s) {
    return read_resource_for_route(*client_, std::move(request), deadline);
  }

  // True only while no read holds a reservation. It shows after a read that nothing leaked and,
  // when polled, that a read in another thread has started to hold bytes.
  bool budget_is_whole() const {
    return client_->byte_budget->available() == client_->byte_budget->capacity();
  }

  // Puts `bytes` in the library folder under their digest; the asset id, in upper-case digits.
  std::string put_asset(const char* folder, const char* prefix, const char* extension,
                        const std::string& bytes) {
    std::filesystem::create_directories(dir_.path() / folder);
    // The file is named by the lower-case digest while the returned id has upper-case digits, so a
    // successful read also shows that the lookup accepts either case.
    const std::string digest = base::sha256_hex(bytes);
    std::ofstream(dir_.path() / folder / (digest + extension), std::ios::binary) << bytes;
    std::string id = std::string{prefix} + digest;
    // Starts after the prefix, which must keep its lower case. The cast to unsigned char is needed
    // because toupper is undefined for negative values.
    for (std::size_t i = std::string_view{prefix}.size(); i < id.size(); ++i)
      id[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(id[i])));
    return id;
  }
};

TEST_F(ResourceStream, LibraryFontsAndImagesAreReadWholeByTheirAssetIds) {
  connect();
  // More than the 262,144 bytes one piece may hold, so the font has to arrive in several pieces
  // and be joined.
  const std::string font(300000, 'f');
  const std::string image = "\x89PNG\r\n\x1a\n and the rest of a picture";
  const std::string font_id = put_asset("fonts", "font-local-", ".otf", font);
  const std::string image_id = put_asset("images", "image-local-", ".png", image);

  auto font_bytes = read_resource_bytes(*client_, AssetKind::font, font_id, 15s);
  ASSERT_TRUE(font_bytes) << font_bytes.error().code;
  EXPECT_EQ(std::string(font_bytes->begin(), font_bytes->end()), font);
  auto image_bytes = read_resource_bytes(*client_, AssetKind::image, image_id, 15s);
  ASSERT_TRUE(image_bytes) << image_bytes.error().code;
  EXPECT_EQ(std::string(image_bytes->begin(), image_bytes->end()), image);

  // A well-formed id without a file is reported as not found, whereas the font's id asked for as
  // an image is invalid although its file exists.
  auto missing =
      read_resource_bytes(*client_, AssetKind::image, "image-local-" + std::string(64, '0'), 15s);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().code, "editor_asset_not_found:field=asset_id");
  auto font_as_image = read_resource_bytes(*client_, AssetKind::image, font_id, 15s);
  ASSERT_FALSE(font_as_image);
  EXPECT_EQ(font_as_image.error().code, "editor_asset_invalid:field=asset_id");
  EXPECT_TRUE(budget_is_whole());
}

// One engine plays each fault to consecutive reads of a 1,000-byte page output.
TEST_F(ResourceStream, EveryStreamFaultGivesItsCodeAndNoBytes) {
  struct Case {
    const char* entry;
    std::string_view code;
    // Left out, this reads the whole output; the cases about ranges ask for 500 bytes from 0
    // instead.
    v2::ResourceRequest request = page_output();
  };
  // Several cases sit on either side of a limit. For a request of 500 bytes, an announced 300 is
  // accepted and fails only when the pieces run past it, while 600 is refused at once as another
  // range. An announced 536,870,912 bytes (512 MiB) is allowed and then ends incomplete; one byte
  // more is refused as metadata.
  const std::vector<Case> cases{
      {R"({"noReply": true})", "sidecar_bytes_metadata_missing"},
      {R"({"stream": {"skipMetadata": true}})", "sidecar_bytes_metadata_missing"},
      {R"({"stream": {"emptyFrame": true}})", "sidecar_bytes_sequence_invalid"},
      {R"({"stream": {"repeatMetadata": true}})", "sidecar_bytes_sequence_invalid"},
      {R"({"stream": {"offsetShift": 1}})", "sidecar_bytes_sequence_invalid"},
      {R"({"stream": {"emptyPiece": true}})", "sidecar_bytes_sequence_invalid"},
      {R"({"resourceBytes": 300000, "stream": {"chunkBytes": 262145}})",
       "sidecar_bytes_sequence_invalid"},
      // Announced shorter than what is sent: the last piece reaches past the range.
      {R"({"stream": {"metadata": {"length": 300}}})", "sidecar_bytes_sequence_invalid",
       page_output(0, 500)},
      {R"({"stream": {"metadata": {"snapshot": {"sessionId": "s-2", "artifactRevisionId": "r-1"}}}})",
       "sidecar_bytes_identity_mismatch"},
      {R"({"stream": {"metadata": {"noSnapshot": true}}})", "sidecar_bytes_identity_mismatch"},
      {R"({"stream": {"metadata": {"offset": 1}}})", "sidecar_bytes_identity_mismatch"},
      {R"({"stream": {"metadata": {"candidateRevision": ""}}})", "sidecar_bytes_identity_mismatch"},
      {R"({"stream": {"metadata": {"length": 600}}})", "sidecar_bytes_identity_mismatch",
       page_output(0, 500)},
      // A whole read answered with a shorter range would come back cut and unchecked.
      {R"({"stream": {"metadata": {"length": 999}}})", "sidecar_bytes_identity_mismatch"},
      {R"({"stream": {"metadata": {"offset": 18446744073709551615, "length": 1}}})",
       "sidecar_range_invalid", page_output(18446744073709551615ull, 1)},
      {R"({"stream": {"metadata": {"length": 0}}})", "sidecar_bytes_metadata_invalid",
       page_output(0, 500)},
      {R"({"stream": {"metadata": {"totalLength": 400}}})", "sidecar_bytes_metadata_invalid",
       page_output(0, 500)},
      {R"({"stream": {"announcedLength": 536870913}})", "sidecar_bytes_metadata_invalid"},
      {R"({"stream": {"digest": "abc"}})", "sidecar_bytes_metadata_invalid"},
      {R"({"stream": {"announcedLength": 536870912}})", "sidecar_bytes_incomplete"},
      {R"({"stream": {"stopAfterBytes": 999}})", "sidecar_bytes_incomplete"},
      {R"({"stream": {"upperCaseDigest": true}})", "sidecar_bytes_digest_mismatch"},
      {R"({"status": {"code": 4}})", "sidecar_response_timeout"},
      {R"({"stream": {"stopAfterBytes": 300}, "status": {"code": 14}})",
       "sidecar_transport_outcome_unknown"},
  };
  std::string entries;
  // Joins the cases into one script. The size goes in right after the opening brace unless the
  // case sets its own, then that brace is swapped for one with a call count: {"noReply": true}
  // becomes {"calls": 1, "resourceBytes": 1000, "noReply": true}. This relies on each entry
  // starting with a brace.
  for (const auto& c : cases) {
    std::string entry = c.entry;
    if (entry.find("resourceBytes") == std::string::npos)
      entry.insert(1, R"("resourceBytes": 1000, )");
    entries += (entries.empty() ? R"({"calls": 1, )" : R"(, {"calls": 1, )") + entry.substr(1);
  }
  // The last entry has no call count, so it serves both of the good reads after the loop.
  connect(methods(entries + R"(, {"resourceBytes": 1000})"));

  // Same order as the script. A read that reached the engine twice, or not at all, would shift the
  // faults of the cases after it.
  for (const auto& c : cases) {
    auto got = read(c.request);
    ASSERT_FALSE(got) << c.entry << " gave bytes";
    EXPECT_EQ(got.error().code, c.code) << c.entry;
    EXPECT_TRUE(budget_is_whole()) << c.entry;
  }
  auto plain = read(page_output());
  ASSERT_TRUE(plain) << plain.error().code;
  EXPECT_EQ(plain->size(), 1000u);
  // Offset 100 and length 500 must give bytes 100 to 599 of the whole read.
  auto range = read(page_output(100, 500));
  ASSERT_TRUE(range) << range.error().code;
  EXPECT_EQ(std::vector<std::uint8_t>(plain->begin() + 100, plain->begin() + 600), *range);
}

TEST_F(ResourceStream, APreviewMustComeForItsCandidateRevision) {
  // The first reply leaves the candidate revision out and the second keeps it. A preview needs
  // that field, while a page output is refused if it carries one, even an empty one.
  connect(methods(
      R"({"calls": 1, "resourceBytes": 100, "stream": {"metadata": {"noCandidateRevision": true}}},)"
      R"({"resourceBytes": 100})"));
  v2::ResourceRequest preview;
  preview.snapshot = v2::SnapshotRef{"s-1", "r-1"};
  preview.resource = Resource{std::in_place_index<Resource::preview>,
                              v2::PreviewResource{"preview-1", "candidate-1"}};
  auto without = read(preview);
  ASSERT_FALSE(without);
  EXPECT_EQ(without.error().code, "sidecar_bytes_identity_mismatch");
  auto with = read(preview);
  ASSERT_TRUE(with) << with.error().code;
  EXPECT_EQ(with->size(), 100u);
}

TEST_F(ResourceStream, ASecondReadThatDoesNotFitTheBudgetFailsAtOnce) {
  // The first read announces 300 MiB and sends 1,000 bytes slowly (5 s), then ends short.
  connect(methods(
      R"({"calls": 1, "resourceBytes": 1000, "stream": {"announcedLength": 314572800, "chunkBytes": 100, "pieceDelayMs": 500}},)"
      R"({"calls": 1, "resourceBytes": 1000, "stream": {"announcedLength": 314572800}})"));
  // The read blocks, so it runs in its own thread. A future from std::async waits in its
  // destructor, so an early return from a failed assertion does not leave that thread using a
  // destroyed fixture.
  auto first = std::async(std::launch::async, [&] { return read(page_output()); });
  // Waits up to 2 s for the reservation to appear.
  for (int i = 0; i < 200 && budget_is_whole(); ++i) std::this_thread::sleep_for(10ms);
  // The full announced length is reserved up front: 314,572,800 bytes are 300 MiB, although only
  // 1,000 bytes will ever come.
  ASSERT_EQ(client_->byte_budget->available(), client_->byte_budget->capacity() - 300 * kMiB);

  const auto started = std::chrono::steady_clock::now();
  auto second = read(page_output());
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error().code, "sidecar_bytes_resource_exhausted");
  // Well before the first read ends and gives its budget back.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 2500ms);

  // Joins the first read; only after that may the budget be expected whole again.
  auto first_result = first.get();
  ASSERT_FALSE(first_result);
  EXPECT_EQ(first_result.error().code, "sidecar_bytes_incomplete");
  EXPECT_TRUE(budget_is_whole());
}

TEST_F(ResourceStream, AReplacedSidecarEndsTheReadAtTheNextMessage) {
  connect(
      methods(R"({"resourceBytes": 1000, "stream": {"chunkBytes": 100, "pieceDelayMs": 100}})"));
  auto reading = std::async(std::launch::async, [&] { return read(page_output()); });
  // Ten pieces 100 ms apart take about a second, so the counter moves in the middle of the stream.
  std::this_thread::sleep_for(250ms);
  // The client shares this counter, so its own number is now out of date and the read stops with
  // an error instead of returning the pieces it has.
  state_->instance_counter->fetch_add(1);
  auto got = reading.get();
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error().code, "sidecar_instance_changed");
  EXPECT_TRUE(budget_is_whole());
}

// The client gives a call up only a grace after its deadline, so that the sidecar's own end of it
// comes first: a stream that runs a little past the deadline still completes.
TEST_F(ResourceStream, AStreamLongerThanItsCallsDeadlineCompletesWithinTheGrace) {
  connect(
      methods(R"({"resourceBytes": 1000, "stream": {"chunkBytes": 200, "pieceDelayMs": 100}})"));
  const auto started = std::chrono::steady_clock::now();
  auto got = read(page_output(), 300ms);
  ASSERT_TRUE(got) << got.error().code;
  EXPECT_EQ(got->size(), 1000u);
  // Proves that the stream really outlasted the 300 ms deadline: five pieces of 200 bytes at 100
  // ms each take about 500 ms.
  EXPECT_GT(std::chrono::steady_clock::now() - started, 450ms);
}

}  // namespace
}  // namespace wendle::editor::sidecar
