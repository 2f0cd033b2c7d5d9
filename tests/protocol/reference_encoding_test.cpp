// Byte-exact encodings of the protocol's wire examples, produced by
// libprotobuf's generated classes from the schema files. A wrong field number,
// type or presence label in a schema file changes these bytes. Each encoding is
// also decoded again and re-encoded, so presence survives a round trip.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "kelvor/sidecar/v2/agent.pb.h"
#include "kelvor/sidecar/v2/annotations.pb.h"
#include "kelvor/sidecar/v2/common.pb.h"
#include "kelvor/sidecar/v2/conversion.pb.h"
#include "kelvor/sidecar/v2/editing.pb.h"
#include "kelvor/sidecar/v2/optional_content.pb.h"
#include "kelvor/sidecar/v2/pages.pb.h"
#include "kelvor/sidecar/v2/reading.pb.h"
#include "kelvor/sidecar/v2/resources.pb.h"
#include "kelvor/sidecar/v2/sessions.pb.h"
#include "kelvor/sidecar/v2/tasks.pb.h"
#include "kelvor/sidecar/v2/watermark_ai.pb.h"
#include "kelvor/sidecar/v2/watermarks.pb.h"

namespace {

namespace v2 = kelvor::sidecar::v2;
using google::protobuf::Message;

// Writes each byte as two capital hex digits with one space between bytes and none at the ends; no
// bytes give an empty text. The expected encodings are compared as text, so they must follow this
// form exactly.
std::string to_hex(const std::string& bytes) {
  std::string text;
  // Read as unsigned char, since a negative char would be widened with leading F digits: AC would
  // begin as FFFFFF.
  for (const unsigned char byte : bytes) {
    char pair[4];
    std::snprintf(pair, sizeof pair, "%02X", byte);
    if (!text.empty()) {
      text += ' ';
    }
    text += pair;
  }
  return text;
}

// Reverses to_hex. It steps by three characters, two digits and a space, so the text must have
// single spaces. For "18 00" it reads at 0 and 3, then stops.
std::string from_hex(const std::string& text) {
  std::string bytes;
  // Written as i + 1 < size so that an empty text ends the loop at once; size - 1 would wrap
  // round.
  for (std::size_t i = 0; i + 1 < text.size(); i += 3) {
    bytes += static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16));
  }
  return bytes;
}

// One-letter identifiers as the examples use them: request id q, session s,
// revision r.
void fill_snapshot(v2::SnapshotRef& snapshot) {
  // Encodes to the six bytes 0A 01 73 12 01 72, the body that kSnapshotSr and kContextQsr expect.
  snapshot.set_session_id("s");
  snapshot.set_artifact_revision_id("r");
}

// Encodes to eleven bytes: three for the request id, two for the snapshot's key and length, six
// for the snapshot.
void fill_context(v2::OperationContext& context) {
  context.set_request_id("q");
  fill_snapshot(*context.mutable_snapshot());
}

// Turns a function that fills a T into one that makes a fresh, filled message on each call and
// hands it over as the base class, so one case table can hold many message types. T has to be
// named by the caller, because it cannot be deduced from a lambda taking auto&.
template <class T>
std::function<std::unique_ptr<Message>()> build(std::function<void(T&)> fill) {
  // Captures by copy, as the parameter is gone by the time a test calls the result.
  return [fill] {
    auto message = std::make_unique<T>();
    fill(*message);
    return std::unique_ptr<Message>{std::move(message)};
  };
}

// One example: how to make the message and the bytes it must give. The two texts are plain
// pointers that own nothing, so they must point to string literals or to strings that live until
// the tests have run.
struct EncodingCase {
  const char* description;
  std::function<std::unique_ptr<Message>()> make;
  const char* hex;
};

// Shows a case by its description, so that test names and failures read as sentences.
void PrintTo(const EncodingCase& c, std::ostream* out) { *out << c.description; }

// Field 1 holding the filled snapshot: key 0A is field 1 with a length, 06 the length of what
// follows. Must change together with fill_snapshot.
const char* const kSnapshotSr = "0A 06 0A 01 73 12 01 72";
// Field 1 holding the filled context: 0B is its eleven bytes, 12 06 opens the snapshot inside it.
// Must change together with fill_context.
const char* const kContextQsr = "0A 0B 0A 01 71 12 06 0A 01 73 12 01 72";

// Joins two encodings with the single space that to_hex writes. The prefixes hold field 1, so the
// rest has to list higher field numbers in the order they are serialised.
std::string with(const char* prefix, const char* rest) { return std::string{prefix} + " " + rest; }

class ReferenceEncoding : public ::testing::TestWithParam<EncodingCase> {};

// Checks both directions. The message is serialised and compared with the example; then the
// example's own bytes, not the ones just produced, are parsed and serialised again, so the second
// check does not lean on the first.
TEST_P(ReferenceEncoding, MatchesTheWireExample) {
  const auto& example = GetParam();
  const auto message = example.make();
  const std::string encoded = message->SerializeAsString();
  EXPECT_EQ(to_hex(encoded), example.hex) << message->GetTypeName() << ": " << example.description;

  // New gives an empty message of the same concrete type, which the test knows only through the
  // base class.
  std::unique_ptr<Message> decoded{message->New()};
  ASSERT_TRUE(decoded->ParseFromString(from_hex(example.hex)));
  // A field whose presence was lost in parsing, such as a written 0, would be missing from these
  // bytes.
  EXPECT_EQ(to_hex(decoded->SerializeAsString()), example.hex)
      << "round trip: " << example.description;
}

// The joined encodings are named constants because the cases keep only c_str() pointers; a
// temporary string would leave them dangling. Here 10 02 is field 2 as a varint of value 2.
const std::string kPage2 = with(kSnapshotSr, "10 02");
// 12 02 00 02 is field 2 with two packed bytes, pages 0 and 2; 1A 01 61 is field 3 with the text
// "a".
const std::string kSearch = with(kSnapshotSr, "12 02 00 02 1A 01 61");
// 20 32 is field 4 with 50, which is 32 in hex; 2A 00 is field 5, present with length 0.
const std::string kSourcesLimit50 = with(kSnapshotSr, "20 32 2A 00");
const std::string kSourcesLimit0 = with(kSnapshotSr, "20 00");
// Lengths nest: the page entry has five bytes, 0A 01 61 10 01, and its own key and length make the
// seven of field 3.
const std::string kMergeOnePage = with(kContextQsr, "1A 07 0A 05 0A 01 61 10 01");
const std::string kMergeEmptyPages = with(kContextQsr, "1A 00");
// The key of field 16 is 16 * 8 + 2 = 130, too big for seven bits, so it is written as 82 01. The
// 05 after it is the length.
const std::string kThumbnail = with(kSnapshotSr, "82 01 05 0A 01 61 10 01");
const std::string kCommit = with(kContextQsr, "12 03 0A 01 70");
// The two bytes 10 00 for the refused acceptance raise the command's length from 03 to 05.
const std::string kCommitRefusingWarnings = with(kContextQsr, "12 05 0A 01 70 10 00");
const std::string kCancelWithContext = with(kContextQsr, "12 00");

// Sets fields that track presence, which are written even at 0 or empty, against plain ones, which
// are left out at their default. The fraction shows the former for a double: key 11 is field 2
// with eight bytes, all zero for 0.0.
INSTANTIATE_TEST_SUITE_P(
    CommonAndTasks, ReferenceEncoding,
    ::testing::Values(
        EncodingCase{"a snapshot without revision writes only the session",
                     build<v2::SnapshotRef>([](auto& m) { m.set_session_id("s"); }), "0A 01 73"},
        EncodingCase{"operation index 0 is present; outcome_unknown false is not written",
                     build<v2::ErrorDetail>([](auto& m) {
                       m.set_reason_code("r");
                       // Tracks presence, so setting 0 writes 18 00, while the plain false below
                       // leaves no trace.
                       m.set_operation_index(0);
                       m.set_outcome_unknown(false);
                     }),
                     "0A 01 72 18 00"},
        EncodingCase{"a diagnostic with integer 0 writes its branch",
                     build<v2::ErrorDiagnostic>([](auto& m) {
                       m.set_name("n");
                       // Setting a oneof member selects its branch, and a selected branch is
                       // written even at 0: 10 00.
                       m.set_integer_value(0);
                     }),
                     "0A 01 6E 10 00"},
        EncodingCase{"a diagnostic without value writes only its name",
                     build<v2::ErrorDiagnostic>([](auto& m) { m.set_name("n"); }), "0A 01 6E"},
        EncodingCase{"progress at fraction 0.0 differs from no fraction",
                     build<v2::TaskProgress>([](auto& m) { m.set_fraction(0.0); }),
                     "11 00 00 00 00 00 00 00 00"},
        EncodingCase{"a receipt's present but empty task id is written",
                     build<v2::OperationReceipt>([](auto& m) { m.set_task_id(""); }), "22 00"},
        EncodingCase{"a task state unknown to the enum is kept", build<v2::TaskStatus>([](auto& m) {
                       // The cast makes a value the enum has no name for; it must come back from
                       // parsing as 9, not be dropped or reset.
                       m.set_state(static_cast<v2::TaskState>(9));
                     }),
                     "08 09"},
        EncodingCase{"a present length of 0 is written",
                     build<v2::ReadArtifactRequest>([](auto& m) { m.set_length(0); }), "18 00"},
        EncodingCase{"a whole-artifact read from offset 0 writes nothing",
                     build<v2::ReadArtifactRequest>([](auto&) {}), ""}));

// Covers page numbers, limits and lists. A single page 0 vanishes as a default, whereas a 0 inside
// a list is an element and stays.
INSTANTIATE_TEST_SUITE_P(
    Reading, ReferenceEncoding,
    ::testing::Values(
        EncodingCase{"page index 2 is written", build<v2::PageRequest>([](auto& m) {
                       fill_snapshot(*m.mutable_snapshot());
                       m.set_page(2);
                     }),
                     kPage2.c_str()},
        EncodingCase{"page index 0 is not written",
                     build<v2::PageRequest>([](auto& m) { fill_snapshot(*m.mutable_snapshot()); }),
                     kSnapshotSr},
        EncodingCase{"search pages travel packed, page 0 included",
                     build<v2::SearchRequest>([](auto& m) {
                       fill_snapshot(*m.mutable_snapshot());
                       // Page 0 takes a byte of its own in the packed record; without it the
                       // length would be 01 and the list one page short.
                       m.add_pages(0);
                       m.add_pages(2);
                       m.set_query("a");
                     }),
                     kSearch.c_str()},
        EncodingCase{"limit 50 and a present empty source revision",
                     build<v2::SourcesRequest>([](auto& m) {
                       fill_snapshot(*m.mutable_snapshot());
                       m.set_limit(50);
                       // Setting the empty string is what makes the field present; the next case
                       // leaves out this call and loses 2A 00.
                       m.set_source_revision("");
                     }),
                     kSourcesLimit50.c_str()},
        EncodingCase{"limit 0 is written; an absent source revision is not",
                     build<v2::SourcesRequest>([](auto& m) {
                       fill_snapshot(*m.mutable_snapshot());
                       // The limit tracks presence, so 0 is sent as 20 00 and differs from no
                       // limit.
                       m.set_limit(0);
                     }),
                     kSourcesLimit0.c_str()},
        EncodingCase{"an empty page list travels as no field",
                     build<v2::PagesRequest>([](auto&) {}), ""},
        EncodingCase{"pages 1 and 300 as one packed record", build<v2::PagesRequest>([](auto& m) {
                       m.add_pages(1);
                       // 300 needs two bytes: its low seven bits, 2C, with the continuation bit
                       // give AC, and the remaining 2 gives 02. With page 1 that makes a length of
                       // 03.
                       m.add_pages(300);
                     }),
                     "12 03 01 AC 02"},
        EncodingCase{"present but empty properties are written",
                     build<v2::PropertiesReply>([](auto& m) { m.mutable_properties(); }),
                     "12 00"}));

// Shows that a nested message is written once it has been touched, even when empty, and that plain
// defaults beside it are not.
INSTANTIATE_TEST_SUITE_P(
    PagesAndLayers, ReferenceEncoding,
    ::testing::Values(
        EncodingCase{"a present empty snapshot with page 0",
                     build<v2::LayerListRequest>([](auto& m) { m.mutable_snapshot(); }), "0A 00"},
        EncodingCase{"a merge of one page (source a, page 1)",
                     build<v2::MergeOutputRequest>([](auto& m) {
                       fill_context(*m.mutable_context());
                       // Going through mutable_pages selects the branch; add_pages then appends
                       // one entry to the list inside it.
                       auto* page = m.mutable_pages()->add_pages();
                       page->set_source_id("a");
                       page->set_page(1);
                     }),
                     kMergeOnePage.c_str()},
        EncodingCase{"an empty pages branch is still written",
                     build<v2::MergeOutputRequest>([](auto& m) {
                       fill_context(*m.mutable_context());
                       // The call matters for its effect alone: asking for the mutable message
                       // selects the branch, which gives 1A 00.
                       m.mutable_pages();
                     }),
                     kMergeEmptyPages.c_str()},
        EncodingCase{
            "an import without paths and reset false is the context alone",
            build<v2::MergeImportRequest>([](auto& m) { fill_context(*m.mutable_context()); }),
            kContextQsr}));

// Covers the choice among resource kinds. Field 15 is the last whose key fits one byte, 7A; field
// 16 needs two.
INSTANTIATE_TEST_SUITE_P(
    Resources, ReferenceEncoding,
    ::testing::Values(
        EncodingCase{
            "a library font read is only the font branch",
            build<v2::ResourceRequest>([](auto& m) { m.mutable_font()->set_asset_id("abc"); }),
            "52 05 0A 03 61 62 63"},
        EncodingCase{"branch 16 has a two-byte key", build<v2::ResourceRequest>([](auto& m) {
                       fill_snapshot(*m.mutable_snapshot());
                       m.mutable_merge_thumbnail()->set_source_id("a");
                       // The branch is already selected, so this second call returns the same
                       // message and the source id set above is kept.
                       m.mutable_merge_thumbnail()->set_page_number(1);
                     }),
                     kThumbnail.c_str()},
        EncodingCase{"an annotation view keeping every appearance is still written",
                     build<v2::ResourceRequest>([](auto& m) { m.mutable_annotation_view(); }),
                     "7A 00"},
        EncodingCase{"an annotation view hiding everything",
                     build<v2::ResourceRequest>([](auto& m) {
                       // Gives 18 01 inside the view, so its length goes from 00 to 02.
                       m.mutable_annotation_view()->set_hide_all(true);
                     }),
                     "7A 02 18 01"},
        EncodingCase{"a present length of 0 is written",
                     build<v2::ResourceRequest>([](auto& m) { m.set_length(0); }), "18 00"},
        EncodingCase{"a data chunk at offset 0 has no offset field",
                     build<v2::ResourceData>([](auto& m) { m.set_content("x"); }), "12 01 78"}));

// Covers yes-or-no answers and nullable values. Some booleans here track presence and are written
// when false, as fits is with 08 00; others, such as confirmed, are written only when true.
INSTANTIATE_TEST_SUITE_P(
    EditingAndAnnotations, ReferenceEncoding,
    ::testing::Values(
        EncodingCase{"a kCommit without an acceptance", build<v2::TextCommitRequest>([](auto& m) {
                       fill_context(*m.mutable_context());
                       m.mutable_command()->set_preview_id("p");
                     }),
                     kCommit.c_str()},
        EncodingCase{"a kCommit whose acceptance is present and false",
                     build<v2::TextCommitRequest>([](auto& m) {
                       fill_context(*m.mutable_context());
                       m.mutable_command()->set_preview_id("p");
                       // The acceptance tracks presence, so a false one adds 10 00, unlike the
                       // case before, where it is never set.
                       m.mutable_command()->set_accept_warnings(false);
                     }),
                     kCommitRefusingWarnings.c_str()},
        EncodingCase{"confirmed false writes no field 3",
                     build<v2::SourceDeleteCommitRequest>([](auto& m) { m.set_confirmed(false); }),
                     ""},
        EncodingCase{"confirmed true",
                     build<v2::SourceDeleteCommitRequest>([](auto& m) { m.set_confirmed(true); }),
                     "18 01"},
        EncodingCase{"accept_warnings false writes no field 3",
                     build<v2::UnicodeCommitRequest>([](auto& m) { m.set_accept_warnings(false); }),
                     ""},
        EncodingCase{"accept_warnings true",
                     build<v2::UnicodeCommitRequest>([](auto& m) { m.set_accept_warnings(true); }),
                     "18 01"},
        EncodingCase{"fits present and false",
                     build<v2::TextPreflightReply>([](auto& m) { m.set_fits(false); }), "08 00"},
        EncodingCase{"fits absent", build<v2::TextPreflightReply>([](auto&) {}), ""},
        EncodingCase{"a null suggested font size", build<v2::TextPreflightReply>([](auto& m) {
                       // Null is a branch of its own holding an empty message: 12 00 inside field
                       // 6. It therefore differs from a field that is absent, which writes
                       // nothing.
                       m.mutable_suggested_font_size()->mutable_null();
                     }),
                     "32 02 12 00"},
        EncodingCase{"a suggested font size of 0.0 is written",
                     build<v2::TextPreflightReply>([](auto& m) {
                       // In 32 09 09 the first 09 is the length, one key byte plus eight for the
                       // double, and the second is the key of field 1 with eight bytes.
                       m.mutable_suggested_font_size()->set_number(0.0);
                     }),
                     "32 09 09 00 00 00 00 00 00 00 00"},
        EncodingCase{"nullable text set to the empty string",
                     build<v2::NullableText>([](auto& m) { m.set_text(""); }), "0A 00"},
        EncodingCase{"nullable text set to null",
                     build<v2::NullableText>([](auto& m) { m.mutable_null(); }), "12 00"},
        EncodingCase{"nullable text with no branch", build<v2::NullableText>([](auto&) {}), ""},
        EncodingCase{"annotation page 0 is written",
                     build<v2::AnnotationListRequest>([](auto& m) { m.set_page(0); }), "10 00"},
        EncodingCase{"source deletion of the first page writes no page",
                     build<v2::SourceDeletePrepareRequest>([](auto& m) { m.set_page(0); }), ""}));

// Covers optional settings and a time that may be absent, null or given, each with different
// bytes.
INSTANTIATE_TEST_SUITE_P(
    ConversionAndAgent, ReferenceEncoding,
    ::testing::Values(
        EncodingCase{"a style import with empty content is the context alone",
                     build<v2::ImportStyleRequest>([](auto& m) {
                       // Sets no snapshot, so the context is just the request id and its length is
                       // 03 instead of 0B.
                       m.mutable_context()->set_request_id("q");
                     }),
                     "0A 03 0A 01 71"},
        EncodingCase{"max_input_tokens 0 is written",
                     build<v2::AgentChatCommand>([](auto& m) { m.set_max_input_tokens(0); }),
                     "30 00"},
        EncodingCase{"an empty history turn content is present",
                     build<v2::AgentHistoryTurn>([](auto& m) { m.set_content(""); }), "12 00"},
        EncodingCase{"a run's finished_at as explicit null", build<v2::AgentRun>([](auto& m) {
                       // Selects the null branch by touching it: 0A 00 inside field 8. The next
                       // case selects the other branch, 12 01 74, in the same field.
                       m.mutable_finished_at()->mutable_case_1();
                     }),
                     "42 02 0A 00"},
        EncodingCase{"a run's finished_at as a time",
                     build<v2::AgentRun>([](auto& m) { m.mutable_finished_at()->set_case_2("t"); }),
                     "42 03 12 01 74"},
        EncodingCase{"a run without finished_at", build<v2::AgentRun>([](auto&) {}), ""}));

// Covers partly filled contexts, empty commands and packed numbers.
INSTANTIATE_TEST_SUITE_P(
    Watermarks, ReferenceEncoding,
    ::testing::Values(
        EncodingCase{"a cancel with context ends in an empty command",
                     build<v2::WatermarkCancelRequest>([](auto& m) {
                       fill_context(*m.mutable_context());
                       // Leaves the command empty but present, which writes the closing 12 00.
                       m.mutable_command();
                     }),
                     kCancelWithContext.c_str()},
        EncodingCase{"a context without request id writes none",
                     build<v2::WatermarkCancelRequest>([](auto& m) {
                       // Creates context and snapshot on the way but no request id, so the context
                       // begins with 12 06 and is eight bytes long.
                       fill_snapshot(*m.mutable_context()->mutable_snapshot());
                       m.mutable_command();
                     }),
                     "0A 08 12 06 0A 01 73 12 01 72 12 00"},
        EncodingCase{"an absent context writes no 0x0A field",
                     build<v2::WatermarkCancelRequest>([](auto& m) { m.mutable_command(); }),
                     "12 00"},
        EncodingCase{"a body piece at offset 0 has no offset field",
                     build<v2::AiGatewayBody>([](auto& m) { m.set_content("x"); }), "12 01 78"},
        EncodingCase{"an empty body branch is still written",
                     build<v2::AiMaterialChunk>([](auto& m) { m.mutable_body(); }), "1A 00"},
        EncodingCase{"a body length of 0 is not written", build<v2::AiSending>([](auto& m) {
                       m.set_body_digest("d");
                       // A plain number, so 0 writes nothing, unlike the lengths of the read
                       // requests, where a 0 that was set appears as 18 00.
                       m.set_body_length(0);
                     }),
                     "2A 01 64"},
        EncodingCase{"pages 0 and 3 as one packed field", build<v2::AiPrepareCommand>([](auto& m) {
                       m.add_pages(0);
                       // Small numbers take one byte each, so the two pages give length 02 and the
                       // bytes 00 03.
                       m.add_pages(3);
                     }),
                     "1A 02 00 03"},
        EncodingCase{"round_id 0 is written",
                     build<v2::AiPrepareCommand>([](auto& m) { m.set_round_id(0); }), "38 00"},
        EncodingCase{"vision_supported false is written",
                     build<v2::AiConfiguration>([](auto& m) { m.set_vision_supported(false); }),
                     "38 00"},
        EncodingCase{"an empty reason is written",
                     build<v2::AiRawReview>([](auto& m) { m.set_reason(""); }), "2A 00"},
        EncodingCase{"a normalised region is one field of 32 bytes",
                     build<v2::AiRawDiscovery>([](auto& m) {
                       // Four doubles of eight bytes are packed into 32, hence the length 20 in
                       // hex. Each is written low byte first, so 0.5 ends in E0 3F, 1.0 in F0 3F
                       // and 0.25 in D0 3F, in the order they are added.
                       m.add_region_norm(0.0);
                       m.add_region_norm(0.5);
                       m.add_region_norm(1.0);
                       m.add_region_norm(0.25);
                     }),
                     "12 20 00 00 00 00 00 00 00 00 00 00 00 00 00 00 E0 3F 00 00 00 00 00 00 F0 "
                     "3F 00 00 00 00 00 00 D0 "
                     "3F"}));

}  // namespace
