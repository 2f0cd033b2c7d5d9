// The agent's extracts in the stand-in engine: an extract answer's pages become a real PDF that
// qpdf accepts, holding those pages of the revision (pdftotext reads the same text), and the
// answer tells its real size and digest; a preview page is that page drawn; an output id no
// answer named is the revision's first page.
#include <gtest/gtest.h>

#include <fstream>

#include "base/sha256.hpp"
#include "kelvor/sidecar/v2/agent.grpc.pb.h"
#include "kelvor/sidecar/v2/sessions.grpc.pb.h"
#include "kelvor/sidecar/v2/tasks.grpc.pb.h"
#include "tests/standin/real_pdfs.hpp"
#include "tests/standin/standin_test_client.hpp"
#include "tests/standin/word_pdfs.hpp"

namespace wendle::editor::sidecar {
namespace {

namespace pb = kelvor::sidecar::v2;

// An agent whose answer is an extract of pages 3 and 2, with a size and digest of its own making.
constexpr std::string_view kScript = R"({"methods": {"/kelvor.sidecar.v2.AgentService/StartChat":
  [{"task": {"events": [
    {"event": {"agentResult": {"case2": {"kind": "extract", "requestId": "chat-1",
      "outputId": "extract-1", "artifactRevisionId": "revision-1-1", "startPage": 2,
      "endPage": 3, "pageCount": 9, "fileSize": 1, "sha256": "0", "selectedPages":
      {"items": [3, 2]}, "excludedRanges": {}, "pageSources": {}, "verificationStatus": "pass",
      "candidateStatus": "ready", "exportStatus": "not_exported", "expiresInSeconds": 600,
      "status": "completed"}}}},
    {"event": {"status": {"state": "TASK_COMPLETED"}}}]}}]}})";

class StandInExtracts : public test_support::StandInClientTest {
 protected:
  void SetUp() override { start_engine(std::string{kScript}); }

  pb::SessionSummary open(const std::filesystem::path& path) {
    pb::OpenSessionRequest request;
    request.set_request_id("open-1");
    request.set_authorized_pdf_path(path.string());
    pb::SessionSummary session;
    EXPECT_TRUE(call<pb::SessionService>("OpenSession", context(std::chrono::seconds(30)).get(),
                                         request, &session)
                    .ok());
    return session;
  }

  template <class Request>
  std::string streamed(std::string_view method, const Request& request) {
    auto client = context(std::chrono::seconds(30));
    auto reader = stream<pb::AgentService, pb::ResourceChunk>(method, client.get(), request);
    std::string bytes;
    pb::ResourceChunk chunk;
    while (reader->Read(&chunk))
      if (chunk.has_data()) bytes += chunk.data().content();
    auto status = reader->Finish();
    EXPECT_TRUE(status.ok()) << status.error_message();
    return bytes;
  }

  std::string confirm(const pb::SessionSummary& session, const std::string& output_id) {
    pb::AgentExtractConfirmRequest request;
    request.mutable_context()->set_request_id("confirm-" + output_id);
    *request.mutable_context()->mutable_snapshot() = test_support::snapshot_of(session);
    request.set_output_id(output_id);
    return streamed("ConfirmExtract", request);
  }

  std::string preview(const pb::SessionSummary& session, const std::string& output_id,
                      std::uint32_t page) {
    pb::AgentExtractPreviewRequest request;
    *request.mutable_snapshot() = test_support::snapshot_of(session);
    request.set_output_id(output_id);
    request.set_page_number(page);
    return streamed("PreviewExtract", request);
  }
};

// The width and height a PNG's header gives.
std::pair<std::uint32_t, std::uint32_t> png_size(const std::string& png) {
  auto number = [&](std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
      value = value << 8 | static_cast<unsigned char>(png[at + i]);
    return value;
  };
  return png.size() < 24 ? std::pair<std::uint32_t, std::uint32_t>{0, 0}
                         : std::pair{number(16), number(20)};
}

TEST_F(StandInExtracts, AnExtractIsARealPdfOfItsPagesAndItsPreviewThePageDrawn) {
  const auto session = open(standin_test::kTexManual);
  pb::AgentChatRequest chat;
  chat.mutable_context()->set_request_id("chat-1");
  *chat.mutable_context()->mutable_snapshot() = test_support::snapshot_of(session);
  chat.mutable_command()->set_request_id("chat-1");
  chat.mutable_command()->set_question("把第二、三页提取出来");
  pb::TaskSnapshot task;
  ASSERT_TRUE(call<pb::AgentService>("StartChat", context().get(), chat, &task).ok());
  pb::WatchTaskRequest watch;
  watch.mutable_task()->set_session_id(session.session_id());
  watch.mutable_task()->set_task_id(task.task_id());
  auto client = context();
  auto reader = stream<pb::TaskService, pb::TaskEvent>("WatchTask", client.get(), watch);
  std::optional<pb::DtoEditorAgentChatResult2> answer;
  pb::TaskEvent event;
  while (reader->Read(&event))
    if (event.has_agent_result()) answer = event.agent_result().case_2();
  ASSERT_TRUE(reader->Finish().ok());
  ASSERT_TRUE(answer.has_value());

  const std::string pdf = confirm(session, "extract-1");
  EXPECT_EQ(answer->sha256(), base::sha256_hex(pdf));
  EXPECT_EQ(answer->file_size(), pdf.size());
  EXPECT_EQ(answer->page_count(), 2u);
  const auto file = dir_.path() / "extract.pdf";
  std::ofstream(file, std::ios::binary) << pdf;
  EXPECT_TRUE(standin_test::qpdf_checks(file));
  EXPECT_EQ(standin_test::pdftotext_page(file, 0),
            standin_test::pdftotext_page(standin_test::kTexManual, 2));
  EXPECT_EQ(standin_test::pdftotext_page(file, 1),
            standin_test::pdftotext_page(standin_test::kTexManual, 1));

  // The preview of the extract's first page is its page 3 drawn: the same picture as the
  // manual's page 3 at that size, and much more than a blank page's.
  const std::string drawn = preview(session, "extract-1", 1);
  ASSERT_GE(drawn.size(), 8u);
  EXPECT_EQ(drawn.substr(0, 8), "\x89PNG\r\n\x1a\n");
  const auto [width, height] = png_size(drawn);
  EXPECT_EQ(std::max(width, height), 1000u);
  EXPECT_GT(drawn.size(), 20'000u);
  EXPECT_NE(drawn, preview(session, "extract-1", 2));

  // An output no answer named: the revision's first page.
  const auto other = dir_.path() / "other.pdf";
  std::ofstream(other, std::ios::binary) << confirm(session, "extract-unnamed");
  EXPECT_TRUE(standin_test::qpdf_checks(other));
  EXPECT_EQ(standin_test::pdftotext_page(other, 0),
            standin_test::pdftotext_page(standin_test::kTexManual, 0));
}

}  // namespace
}  // namespace wendle::editor::sidecar
