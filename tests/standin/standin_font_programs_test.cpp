// The engine hands out the font programs of a document that a web view can load, under the ids
// its page model names: cairo's embedded TrueType comes back as the sfnt the document holds;
// fonts whose programs a web view cannot load (the gnuplot manual's Type 1, cairo's bare CFF)
// name none but still tell their look; ids of other objects, other revisions or other sessions
// give nothing.
#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>

#include "kelvor/sidecar/v2/reading.grpc.pb.h"
#include "kelvor/sidecar/v2/resources.grpc.pb.h"
#include "kelvor/sidecar/v2/sessions.grpc.pb.h"
#include "tests/standin/real_pdfs.hpp"
#include "tests/standin/standin_test_client.hpp"

namespace wendle::editor::sidecar {
namespace {

namespace pb = kelvor::sidecar::v2;

class StandInFontPrograms : public test_support::StandInClientTest {
 protected:
  void SetUp() override { start_engine(); }

  pb::SessionSummary open(const std::filesystem::path& path) {
    pb::OpenSessionRequest request;
    request.set_request_id("open-" + path.filename().string());
    request.set_authorized_pdf_path(path.string());
    pb::SessionSummary session;
    auto status = call<pb::SessionService>("OpenSession", context(std::chrono::seconds(30)).get(),
                                           request, &session);
    EXPECT_TRUE(status.ok()) << status.error_message();
    return session;
  }

  pb::DtoEditorPagePayload page(const pb::SessionSummary& session, std::uint32_t number) {
    pb::PageRequest request;
    request.mutable_snapshot()->set_session_id(session.session_id());
    request.mutable_snapshot()->set_artifact_revision_id(session.artifact_revision_id());
    request.set_page(number);
    pb::DtoEditorPageResult result;
    auto status = call<pb::ReadingService>("GetPage", context().get(), request, &result);
    EXPECT_TRUE(status.ok()) << status.error_message();
    return result.page();
  }

  // The font asset's bytes, or the refusal's reason.
  std::pair<std::string, std::string> font_bytes(const std::string& asset_id) {
    pb::ResourceRequest request;
    request.mutable_font()->set_asset_id(asset_id);
    auto call = context();
    auto reader =
        stream<pb::ResourceService, pb::ResourceChunk>("ReadResource", call.get(), request);
    std::string bytes;
    pb::ResourceChunk chunk;
    while (reader->Read(&chunk)) {
      if (chunk.has_data()) bytes += chunk.data().content();
    }
    const auto status = reader->Finish();
    if (!status.ok()) {
      const auto detail = test_support::detail_of(status);
      return {{}, detail ? detail->reason_code() : "(no detail)"};
    }
    return {bytes, {}};
  }
};

// The decoded /FontFile2 of the document's one font, read with qpdf.
std::string embedded_truetype(const std::filesystem::path& pdf) {
  QPDF document;
  document.processFile(pdf.string().c_str());
  for (auto& object : document.getAllObjects()) {
    if (!object.isDictionary() || !object.hasKey("/FontFile2")) continue;
    auto data = object.getKey("/FontFile2").getStreamData(qpdf_dl_generalized);
    return {reinterpret_cast<const char*>(data->getBuffer()), data->getSize()};
  }
  return {};
}

TEST_F(StandInFontPrograms, AnEmbeddedTrueTypeIsHandedOutUnderTheIdOfItsUnits) {
  const auto pdf = standin_test::cairo_pdf(dir_.path(), "latin", "DejaVu Sans 14", "Hello fonts");
  ASSERT_FALSE(pdf.empty());
  const auto session = open(pdf);
  const auto payload = page(session, 0);
  ASSERT_GT(payload.editable_text_units().items_size(), 0);
  const auto& unit = payload.editable_text_units().items(0);
  ASSERT_TRUE(unit.has_font_resolution());
  const std::string id = unit.font_resolution().asset_id();
  EXPECT_TRUE(id.starts_with("font-pdf-")) << id;
  EXPECT_NE(id.find(session.artifact_revision_id()), std::string::npos) << id;
  EXPECT_EQ(unit.source_font().case_2().category(), "latin_sans");

  const auto [bytes, reason] = font_bytes(id);
  ASSERT_TRUE(reason.empty()) << reason;
  const std::string expected = embedded_truetype(pdf);
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(bytes, expected);

  // The same object under another revision or session, and objects that are no font program.
  const std::string tail = id.substr(id.rfind('.', id.rfind('.') - 1));
  EXPECT_EQ(font_bytes("font-pdf-" + session.session_id() + ".revision-9-9" + tail).second,
            "editor_revision_not_found");
  EXPECT_EQ(font_bytes("font-pdf-session-99." + session.artifact_revision_id() + tail).second,
            "editor_session_not_found");
  EXPECT_EQ(
      font_bytes("font-pdf-" + session.session_id() + "." + session.artifact_revision_id() + ".4.0")
          .second,
      "editor_asset_not_found")
      << "the page's content stream";
  EXPECT_EQ(
      font_bytes("font-pdf-" + session.session_id() + "." + session.artifact_revision_id() + ".4")
          .second,
      "editor_asset_invalid");
}

TEST_F(StandInFontPrograms, FontsAWebViewCannotLoadNameNoProgramButTheirLook) {
  const auto chinese =
      standin_test::cairo_pdf(dir_.path(), "chinese", "Noto Sans CJK SC 14", "中文文档的编辑测试");
  ASSERT_FALSE(chinese.empty());
  const struct {
    std::filesystem::path pdf;
    std::uint32_t page;
    const char* category;
  } cases[] = {{standin_test::kGnuplotManual, 0, "latin_serif"}, {chinese, 0, "latin_sans"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pdf.string());
    const auto payload = page(open(c.pdf), c.page);
    ASSERT_GT(payload.editable_text_units().items_size(), 0);
    const auto& unit = payload.editable_text_units().items(0);
    EXPECT_FALSE(unit.has_font_resolution()) << unit.font_resolution().asset_id();
    EXPECT_EQ(unit.source_font().case_2().category(), c.category);
  }
}

}  // namespace
}  // namespace wendle::editor::sidecar
