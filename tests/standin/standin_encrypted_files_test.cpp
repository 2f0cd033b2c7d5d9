// The stand-in engine on documents that open without a password but are encrypted, in each kind
// qpdf writes: a text edit, page edits and the saved file, which keeps the encryption and the
// permissions of the file it came from.
#include <gtest/gtest.h>

#include <fstream>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include "kelvor/sidecar/v2/pages.grpc.pb.h"
#include "kelvor/sidecar/v2/reading.grpc.pb.h"
#include "kelvor/sidecar/v2/sessions.grpc.pb.h"
#include "tests/editor/test_pdf.hpp"
#include "tests/standin/real_pdfs.hpp"
#include "tests/standin/standin_test_client.hpp"

namespace wendle::editor::sidecar {
namespace {

namespace pb = kelvor::sidecar::v2;

// What `qpdf --show-encryption` tells of a document: its method, its revision and every
// permission.
std::string encryption_of(const std::filesystem::path& pdf) {
  const auto log = pdf.parent_path() / (pdf.stem().string() + "-encryption.txt");
  EXPECT_TRUE(standin_test::run_tool("/usr/bin/qpdf", {"--show-encryption", pdf.string()}, log));
  return standin_test::file_text(log);
}

class StandInEncryptedFiles : public test_support::StandInSessionTest {
 protected:
  // Two pages that each say "Hello world", encrypted by qpdf with `encryption` (its --encrypt
  // arguments), with an empty user password.
  std::filesystem::path encrypted(const std::string& name,
                                  const std::vector<std::string>& encryption) {
    const auto plain = dir_.path() / "plain.pdf";
    std::ofstream(plain, std::ios::binary)
        << test_pdf::make_text_pdf("BT /F1 12 Tf 20 250 Td (Hello world) Tj ET\n");
    const auto out = dir_.path() / (name + ".pdf");
    std::vector<std::string> arguments = {"--allow-weak-crypto", "--encrypt", "", "owner"};
    arguments.insert(arguments.end(), encryption.begin(), encryption.end());
    arguments.insert(arguments.end(),
                     {"--", "--pages", plain.string(), "1,1", "--", plain.string(), out.string()});
    EXPECT_TRUE(standin_test::run_tool("/usr/bin/qpdf", arguments, dir_.path() / "encrypt.log"));
    return out;
  }

  void open(const std::filesystem::path& pdf) {
    pb::OpenSessionRequest request;
    request.set_request_id("open-" + pdf.stem().string());
    request.set_authorized_pdf_path(pdf.string());
    auto status = call<pb::SessionService>("OpenSession", context().get(), request, &session_);
    ASSERT_TRUE(status.ok()) << status.error_message();
  }

  pb::OperationContext operation(const std::string& request_id) const {
    pb::OperationContext out;
    out.set_request_id(session_.session_id() + "-" + request_id);
    *out.mutable_snapshot() = test_support::snapshot_of(session_);
    return out;
  }

  pb::DtoEditorPagePayload page_model() {
    pb::PageRequest request;
    *request.mutable_snapshot() = test_support::snapshot_of(session_);
    pb::DtoEditorPageResult result;
    auto status = call<pb::ReadingService>("GetPage", context().get(), request, &result);
    EXPECT_TRUE(status.ok()) << status.error_message();
    return result.page();
  }

  // Previews and commits the text of `unit_id` as `text`.
  void edit_text(const std::string& unit_id, const std::string& text) {
    pb::TextPreviewRequest request;
    *request.mutable_context() = operation("edit");
    auto& update = *request.mutable_command()->mutable_operations()->add_items()->mutable_case_14();
    update.set_operation("update");
    update.set_target_unit_id(unit_id);
    update.set_text(text);
    update.set_page(0);
    pb::DtoEditorTextPreviewResult previewed;
    auto status = call<pb::EditingService>("Preview", context().get(), request, &previewed);
    ASSERT_TRUE(status.ok()) << status.error_message();
    pb::TextCommitRequest commit;
    *commit.mutable_context() = operation("edit-commit");
    commit.mutable_command()->set_preview_id(previewed.preview_id());
    pb::DtoEditorTextCommitResult committed;
    status = call<pb::EditingService>("Commit", context().get(), commit, &committed);
    ASSERT_TRUE(status.ok()) << status.error_message();
    refresh();
  }

  // Previews and commits the page edit `request`, which `name` names.
  void edit_pages(const std::string& name, const pb::PagePreviewRequest& request) {
    pb::DtoEditorTextPreviewResult previewed;
    auto status = call<pb::PageService>("Preview", context().get(), request, &previewed);
    ASSERT_TRUE(status.ok()) << status.error_message();
    pb::TextCommitRequest commit;
    *commit.mutable_context() = operation(name + "-commit");
    commit.mutable_command()->set_preview_id(previewed.preview_id());
    pb::DtoEditorPageCommitResult committed;
    status = call<pb::PageService>("Commit", context().get(), commit, &committed);
    ASSERT_TRUE(status.ok()) << status.error_message();
    refresh();
  }

  pb::PagePreviewRequest rotate_first_page() const {
    pb::PagePreviewRequest request;
    *request.mutable_context() = operation("rotate");
    auto& command = *request.mutable_command()->mutable_case_5();
    command.set_operation("rotate");
    command.mutable_pages()->add_items(1);
    command.set_degrees(90);
    return request;
  }

  pb::PagePreviewRequest delete_second_page() const {
    pb::PagePreviewRequest request;
    *request.mutable_context() = operation("delete");
    auto& command = *request.mutable_command()->mutable_case_1();
    command.set_operation("delete");
    command.mutable_pages()->add_items(2);
    return request;
  }
};

TEST_F(StandInEncryptedFiles, EditsAndPageEditsAreSavedWithTheFilesEncryptionAndPermissions) {
  ASSERT_NO_FATAL_FAILURE(start_engine());
  const struct {
    const char* name;
    std::vector<std::string> encryption;
  } kinds[] = {
      {"rc4-40", {"40"}},
      {"rc4-40-restricted", {"40", "--print=n", "--modify=n", "--extract=n"}},
      {"rc4-128", {"128", "--use-aes=n"}},
      {"rc4-128-restricted", {"128", "--use-aes=n", "--print=low", "--modify=none"}},
      {"aes-128", {"128", "--use-aes=y"}},
      {"aes-128-restricted", {"128", "--use-aes=y", "--extract=n", "--assemble=n"}},
      {"aes-256", {"256"}},
      {"aes-256-restricted", {"256", "--print=none", "--modify=annotate", "--extract=n"}},
  };
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.name);
    const auto original = encrypted(kind.name, kind.encryption);
    ASSERT_NO_FATAL_FAILURE(open(original));
    const auto units = page_model().editable_text_units();
    ASSERT_EQ(units.items_size(), 1);
    ASSERT_EQ(units.items(0).text(), "Hello world");
    ASSERT_NO_FATAL_FAILURE(edit_text(units.items(0).unit_id(), "Hello there"));
    ASSERT_NO_FATAL_FAILURE(edit_pages("rotate", rotate_first_page()));
    ASSERT_NO_FATAL_FAILURE(edit_pages("delete", delete_second_page()));

    const auto saved = dir_.path() / (std::string(kind.name) + "-saved.pdf");
    std::ofstream(saved, std::ios::binary) << read_artifact(session_);
    EXPECT_TRUE(standin_test::qpdf_checks(saved));
    EXPECT_EQ(encryption_of(saved), encryption_of(original));
    const std::string text = standin_test::pdftotext_page(saved, 0);
    EXPECT_NE(text.find("Hello there"), std::string::npos) << text;
    EXPECT_EQ(text.find("world"), std::string::npos) << text;
    QPDF read;
    read.processFile(saved.string().c_str());
    auto pages = QPDFPageDocumentHelper(read).getAllPages();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].getAttribute("/Rotate", false).getIntValueAsInt(), 90);
  }
}

}  // namespace
}  // namespace wendle::editor::sidecar
