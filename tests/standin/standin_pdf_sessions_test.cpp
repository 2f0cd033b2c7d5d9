// The stand-in engine on real PDF files: OpenSession counts the pages of the document's page tree
// and serves the file's own bytes; CreateBlank makes a one-page document a PDF library reads.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <qpdf/QPDF.hh>

#include "editor/codec/bridge_json.hpp"
#include "kelvor/sidecar/v2/reading.grpc.pb.h"
#include "kelvor/sidecar/v2/resources.grpc.pb.h"
#include "kelvor/sidecar/v2/sessions.grpc.pb.h"
#include "platform/system_font_folders.hpp"
#include "platform/system_font_list.hpp"
#include "protocol/message_codec.hpp"
#include "protocol/messages/all.hpp"
#include "tests/editor/test_pdf.hpp"
#include "tests/standin/standin_test_client.hpp"
#include "tests/support/pdf_of_objects.hpp"

namespace wendle::editor::sidecar {
namespace {

using namespace std::chrono_literals;
namespace pb = kelvor::sidecar::v2;

// The page tree's size as qpdf reads `bytes` (throws when it cannot).
std::size_t qpdf_page_count(const std::string& bytes) {
  QPDF pdf;
  pdf.processMemoryFile("read back", bytes.data(), bytes.size());
  return pdf.getAllPages().size();
}

// The front-end JSON the shell's codec makes of `reply` under the schema type `name`; none when
// the reply breaks the schema's bridge rules.
template <class Ours>
std::optional<base::JsonValue> bridged(std::string_view name,
                                       const google::protobuf::Message& reply) {
  const std::string bytes = reply.SerializeAsString();
  auto ours = protocol::wire::decode<Ours>(
      std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  if (!ours) return std::nullopt;
  auto json = codec::bridge_to_json(name, *ours);
  if (!json) return std::nullopt;
  return *json;
}

pb::SnapshotRef snapshot_of(const pb::SessionSummary& session) {
  pb::SnapshotRef snapshot;
  snapshot.set_session_id(session.session_id());
  snapshot.set_artifact_revision_id(session.artifact_revision_id());
  return snapshot;
}

class StandInPdfSessions : public test_support::StandInClientTest {
 protected:
  grpc::Status create_blank(const std::string& request_id, pb::SessionSummary& summary) {
    pb::CreateBlankRequest request;
    request.set_request_id(request_id);
    return call<pb::SessionService>("CreateBlank", context().get(), request, &summary);
  }
};

TEST_F(StandInPdfSessions, OpenSessionCountsThePageTreeAndServesTheFilesExactBytes) {
  const std::string document = test_pdf::make_test_pdf(3, {.packed_pages = true});
  ASSERT_EQ(document.find("/Type /Page"), std::string::npos) << "the pages must be packed";
  const auto path = dir_.path() / "packed.pdf";
  std::ofstream(path, std::ios::binary) << document;
  start_engine();

  pb::OpenSessionRequest request;
  request.set_request_id("open-1");
  request.set_authorized_pdf_path(path.string());
  pb::SessionSummary summary;
  auto status = call<pb::SessionService>("OpenSession", context().get(), request, &summary);
  ASSERT_TRUE(status.ok()) << status.error_message();
  EXPECT_EQ(summary.session_id(), "session-1");
  EXPECT_EQ(summary.artifact_revision_id(), "revision-1-1");
  EXPECT_EQ(summary.page_count(), 3u);
  EXPECT_EQ(summary.file_size(), document.size());
  EXPECT_EQ(read_artifact(summary), document);
}

// Three pages told apart by their widths (100, 200 and 300 points), the first two under a node of
// their own: the tree's root states `stated` pages and that node `node_count`.
std::string three_page_tree(int stated, int node_count) {
  const auto page = [](int width, int parent) {
    return "<< /Type /Page /Parent " + std::to_string(parent) + " 0 R /MediaBox [0 0 " +
           std::to_string(width) + " 200] /Resources << >> >>";
  };
  return test::pdf_of_objects(
      {"<< /Type /Catalog /Pages 2 0 R >>",
       "<< /Type /Pages /Kids [3 0 R 6 0 R] /Count " + std::to_string(stated) + " >>",
       "<< /Type /Pages /Parent 2 0 R /Kids [4 0 R 5 0 R] /Count " + std::to_string(node_count) +
           " >>",
       page(100, 3), page(200, 3), page(300, 2)});
}

// The engine opens a document from its cross-reference table and the way down to page 1, and
// reads the rest of the page tree behind it; where the tree's counts cannot be taken at their word
// (they do not add up on the way to page 1, or the file had to be mended), its pages are the ones
// qpdf's walk of the whole tree finds, as they always were. Every page reads as itself either way.
TEST_F(StandInPdfSessions, ThePageCountIsTheTreesOwnWhereItsCountsCannotBeTrusted) {
  const std::string mended = [] {
    // The cross-reference table is not where the file says: qpdf rebuilds it by scanning.
    std::string bytes = three_page_tree(9, 2);
    const auto at = bytes.rfind("startxref\n") + 10;
    return bytes.replace(at, bytes.find('\n', at) - at, "12");
  }();
  const struct {
    const char* name;
    std::string document;
    std::uint32_t pages;
    std::vector<double> widths;  // of every page, in order
  } cases[] = {
      {"counts that add up", three_page_tree(3, 2), 3, {100, 200, 300}},
      {"a node on the way to page 1 counting none", three_page_tree(9, 0), 3, {100, 200, 300}},
      {"a file qpdf mends", mended, 3, {100, 200, 300}},
      // An intact file whose root states more than its tree holds is taken at its word, as
      // viewers take it (poppler's and pdf.js's page counts are the root's); the pages it lacks
      // read as empty pages of the default size.
      {"a root stating two pages more", three_page_tree(5, 2), 5, {100, 200, 300, 595, 595}},
  };
  start_engine();
  int opened = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto path = dir_.path() / ("tree-" + std::to_string(++opened) + ".pdf");
    std::ofstream(path, std::ios::binary) << c.document;
    pb::OpenSessionRequest request;
    request.set_request_id("open-" + std::to_string(opened));
    request.set_authorized_pdf_path(path.string());
    pb::SessionSummary summary;
    auto status = call<pb::SessionService>("OpenSession", context().get(), request, &summary);
    ASSERT_TRUE(status.ok()) << status.error_message();
    EXPECT_EQ(summary.page_count(), c.pages);
    // From the last page back, so that a page past the first asks for the tree before page 1's
    // read-ahead has had it read.
    for (std::uint32_t number = c.pages; number-- > 0;) {
      pb::PageRequest page;
      *page.mutable_snapshot() = snapshot_of(summary);
      page.set_page(number);
      pb::DtoEditorPageResult result;
      ASSERT_TRUE(call<pb::ReadingService>("GetPage", context().get(), page, &result).ok());
      EXPECT_EQ(result.page().width(), c.widths[number]) << "page " << number + 1;
    }
  }
}

TEST_F(StandInPdfSessions, CreateBlankMakesAOnePageDocumentThatQpdfReads) {
  start_engine();
  pb::SessionSummary blank;
  auto status = create_blank("blank-1", blank);
  ASSERT_TRUE(status.ok()) << status.error_message();
  EXPECT_EQ(blank.session_id(), "session-1");
  EXPECT_EQ(blank.document_id(), "document-1");
  EXPECT_EQ(blank.artifact_revision_id(), "revision-1-1");
  EXPECT_EQ(blank.page_count(), 1u);
  EXPECT_EQ(blank.model_revision(), 1u);

  const std::string bytes = read_artifact(blank);
  EXPECT_EQ(bytes.size(), blank.file_size());
  EXPECT_TRUE(bytes.starts_with("%PDF-"));
  EXPECT_EQ(qpdf_page_count(bytes), 1u);

  // A repeated request id makes no second document; a new one makes the same bytes again.
  pb::SessionSummary again;
  ASSERT_TRUE(create_blank("blank-1", again).ok());
  EXPECT_EQ(again.session_id(), "session-1");
  pb::SessionSummary second;
  ASSERT_TRUE(create_blank("blank-2", second).ok());
  EXPECT_EQ(second.session_id(), "session-2");
  EXPECT_EQ(read_artifact(second), bytes);
}

TEST_F(StandInPdfSessions, CreateBlankRefusesAMissingOrReusedRequestId) {
  start_engine();
  std::ofstream(dir_.path() / "one.pdf", std::ios::binary)
      << test_pdf::make_test_pdf(1, {.packed_pages = true});
  pb::OpenSessionRequest open;
  open.set_request_id("opened");
  open.set_authorized_pdf_path((dir_.path() / "one.pdf").string());
  pb::SessionSummary unused;
  ASSERT_TRUE(call<pb::SessionService>("OpenSession", context().get(), open, &unused).ok());

  const struct {
    std::string request_id;
    std::string reason;
  } cases[] = {{"", "editor_request_invalid"}, {"opened", "editor_request_id_reused"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.request_id);
    pb::SessionSummary summary;
    auto status = create_blank(c.request_id, summary);
    EXPECT_EQ(status.error_code(), grpc::StatusCode::INVALID_ARGUMENT);
    auto detail = test_support::detail_of(status);
    ASSERT_TRUE(detail.has_value());
    EXPECT_EQ(detail->reason_code(), c.reason);
  }
}

TEST_F(StandInPdfSessions, ReadingMethodsAnswerBridgeValidEmptyRepliesOnAKeptRevision) {
  start_engine();
  pb::SessionSummary blank;
  ASSERT_TRUE(create_blank("blank-1", blank).ok());
  namespace ours = protocol::v2;

  pb::PageRequest page;
  *page.mutable_snapshot() = snapshot_of(blank);
  pb::DtoEditorPageResult page_result;
  ASSERT_TRUE(call<pb::ReadingService>("GetPage", context().get(), page, &page_result).ok());
  auto page_json = bridged<ours::DtoEditorPageResult>("DtoEditorPageResult", page_result);
  ASSERT_TRUE(page_json.has_value());
  EXPECT_EQ((*page_json)["revision"], "revision-1-1");
  EXPECT_EQ((*page_json)["page"]["editable_text_units"], base::JsonValue::array());

  pb::PagesRequest pages;
  *pages.mutable_snapshot() = snapshot_of(blank);
  pages.add_pages(0);
  pages.add_pages(0);
  pb::DtoEditorPagesResult pages_result;
  ASSERT_TRUE(call<pb::ReadingService>("GetPages", context().get(), pages, &pages_result).ok());
  auto pages_json = bridged<ours::DtoEditorPagesResult>("DtoEditorPagesResult", pages_result);
  ASSERT_TRUE(pages_json.has_value());
  EXPECT_EQ((*pages_json)["pages"].size(), 2u);

  pb::SearchRequest search;
  *search.mutable_snapshot() = snapshot_of(blank);
  search.add_pages(0);
  search.set_query("text");
  pb::SearchReply search_reply;
  ASSERT_TRUE(call<pb::ReadingService>("Search", context().get(), search, &search_reply).ok());
  auto search_json = bridged<ours::SearchReply>("SearchReply", search_reply);
  ASSERT_TRUE(search_json.has_value());
  EXPECT_EQ((*search_json)["matches"], base::JsonValue::array());

  pb::PropertiesRequest properties;
  *properties.mutable_snapshot() = snapshot_of(blank);
  properties.set_unit_id("u1");
  pb::PropertiesReply properties_reply;
  ASSERT_TRUE(
      call<pb::ReadingService>("GetProperties", context().get(), properties, &properties_reply)
          .ok());
  EXPECT_TRUE(bridged<ours::PropertiesReply>("PropertiesReply", properties_reply).has_value());

  pb::SourcesRequest sources;
  *sources.mutable_snapshot() = snapshot_of(blank);
  pb::DtoEditorSourceInventory inventory;
  ASSERT_TRUE(call<pb::ReadingService>("ListSources", context().get(), sources, &inventory).ok());
  auto inventory_json =
      bridged<ours::DtoEditorSourceInventory>("DtoEditorSourceInventory", inventory);
  ASSERT_TRUE(inventory_json.has_value());
  EXPECT_EQ((*inventory_json)["total"], 0);
  EXPECT_EQ((*inventory_json)["nextOffset"], nullptr);

  pb::SourceRequest source;
  *source.mutable_snapshot() = snapshot_of(blank);
  source.set_source_id("S1");
  source.set_source_revision(inventory.revision());
  pb::DtoEditorSourceDetail detail;
  ASSERT_TRUE(call<pb::ReadingService>("GetSource", context().get(), source, &detail).ok());
  auto detail_json = bridged<ours::DtoEditorSourceDetail>("DtoEditorSourceDetail", detail);
  ASSERT_TRUE(detail_json.has_value());
  EXPECT_EQ((*detail_json)["text"], nullptr);
}

TEST_F(StandInPdfSessions, ReadingRefusesUnknownSessionsRevisionsAndPages) {
  start_engine();
  pb::SessionSummary blank;
  ASSERT_TRUE(create_blank("blank-1", blank).ok());
  const struct {
    const char* name;
    std::string session_id;
    std::string revision_id;
    std::uint32_t page;
    grpc::StatusCode code;
    std::string reason;
  } cases[] = {
      {"unknown session", "session-9", "revision-9-1", 0, grpc::StatusCode::NOT_FOUND,
       "editor_session_not_found"},
      {"unknown revision", "session-1", "revision-1-2", 0, grpc::StatusCode::NOT_FOUND,
       "editor_revision_not_found"},
      {"page past the end", "session-1", "revision-1-1", 1, grpc::StatusCode::OUT_OF_RANGE,
       "editor_page_out_of_range"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pb::SearchRequest search;
    search.mutable_snapshot()->set_session_id(c.session_id);
    search.mutable_snapshot()->set_artifact_revision_id(c.revision_id);
    search.add_pages(0);
    search.add_pages(c.page);
    pb::SearchReply reply;
    auto status = call<pb::ReadingService>("Search", context().get(), search, &reply);
    EXPECT_EQ(status.error_code(), c.code);
    auto detail = test_support::detail_of(status);
    ASSERT_TRUE(detail.has_value());
    EXPECT_EQ(detail->reason_code(), c.reason);
  }
}

TEST_F(StandInPdfSessions,
       TheLibraryFontIsBuiltInIconsAreTheCatalogueAndSystemFontsAreTheInstalledOnes) {
  start_engine();
  pb::FontListReply fonts;
  ASSERT_TRUE(
      call<pb::ResourceService>("ListFonts", context().get(), pb::EmptyResourceRequest(), &fonts)
          .ok());
  // No font folder is given: the built-in font alone.
  ASSERT_EQ(fonts.fonts_size(), 1);
  EXPECT_EQ(fonts.fonts(0).asset_id(), "font-noto-sans-cjk-sc");
  pb::SystemFontListReply system_fonts;
  ASSERT_TRUE(call<pb::ResourceService>("ListSystemFonts", context().get(),
                                        pb::EmptyResourceRequest(), &system_fonts)
                  .ok());
  // The engine lists what the shell's own scan of the same folders finds, under the same ids.
  std::vector<std::string> listed_ids;
  for (const auto& font : system_fonts.fonts()) listed_ids.push_back(font.font_id());
  std::vector<std::string> installed_ids;
  for (const auto& path : platform::list_system_fonts(
           platform::system_font_folders(platform::UserFolders::from_environment())))
    installed_ids.push_back(platform::system_font_id(path));
  EXPECT_EQ(listed_ids, installed_ids);
  pb::IconSearchRequest query;
  query.set_query("home");
  pb::DtoIconifySearchResult icons;
  ASSERT_TRUE(call<pb::ResourceService>("SearchIcons", context().get(), query, &icons).ok());
  auto icons_json = bridged<protocol::v2::DtoIconifySearchResult>("DtoIconifySearchResult", icons);
  ASSERT_TRUE(icons_json.has_value());
  // The catalogue's two collections each hold a home icon.
  ASSERT_EQ(icons.items().items_size(), 2);
  EXPECT_EQ(icons.items().items(0).name(), "tabler:home");
  EXPECT_EQ(icons.items().items(1).name(), "mdi:home");
  EXPECT_EQ((*icons_json)["nextOffset"], base::JsonValue());
}

}  // namespace
}  // namespace wendle::editor::sidecar
