// The stand-in engine on documents that open without a password but are encrypted, in each kind
// qpdf writes: a text edit, page edits and the saved file, which keeps the encryption and the
// permissions of the file it came from, and so do the files the page operations hand out (an
// extract, the parts of a split, a merge).
#include <gtest/gtest.h>

#include <fstream>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include "kelvor/sidecar/v2/pages.grpc.pb.h"
#include "kelvor/sidecar/v2/reading.grpc.pb.h"
#include "kelvor/sidecar/v2/resources.grpc.pb.h"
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
  // The log takes its name from the PDF's stem, so reading one document never overwrites another's
  // log: rc4-40.pdf gives rc4-40-encryption.txt and rc4-40-saved.pdf gives
  // rc4-40-saved-encryption.txt. The whole text is returned, and callers compare two documents by
  // string equality.
  const auto log = pdf.parent_path() / (pdf.stem().string() + "-encryption.txt");
  EXPECT_TRUE(standin_test::run_tool("/usr/bin/qpdf", {"--show-encryption", pdf.string()}, log));
  return standin_test::file_text(log);
}

// The helpers share the inherited session_: open() fills it, every request takes its snapshot from
// it, and the edits call refresh() once they have committed. A request is therefore built just
// before it is sent, since one built ahead of an edit would carry the snapshot from before it.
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
    // qpdf reads what follows --encrypt by position: the user password, the owner password, then
    // the key length. The first item of `encryption` must therefore be the length, with the
    // options for it after. The weak-crypto switch lets qpdf write the RC4 kinds.
    std::vector<std::string> arguments = {"--allow-weak-crypto", "--encrypt", "", "owner"};
    arguments.insert(arguments.end(), encryption.begin(), encryption.end());
    // The first "--" closes the encryption options and the second the page selection. "1,1" takes
    // page 1 of the plain file twice, which gives the two pages with equal text.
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

  // The session id goes in front of the request id because the tests use the same short names for
  // each kind: "rotate" in two sessions gives two different ids.
  pb::OperationContext operation(const std::string& request_id) const {
    pb::OperationContext out;
    out.set_request_id(session_.session_id() + "-" + request_id);
    *out.mutable_snapshot() = test_support::snapshot_of(session_);
    return out;
  }

  // Only the snapshot is set, so the rest of the request goes out at its defaults. The result is
  // returned by value and stays usable after the reply is gone.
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
    // The edit goes as one item in a list of operations, and the kind of edit is told twice: by
    // the union's member and by the operation's name.
    auto& update = *request.mutable_command()->mutable_operations()->add_items()->mutable_case_14();
    update.set_operation("update");
    update.set_target_unit_id(unit_id);
    update.set_text(text);
    update.set_page(0);
    pb::DtoEditorTextPreviewResult previewed;
    auto status = call<pb::EditingService>("Preview", context().get(), request, &previewed);
    ASSERT_TRUE(status.ok()) << status.error_message();
    // The commit repeats nothing of the edit. It names the preview by the id the engine returned,
    // under a request id of its own.
    pb::TextCommitRequest commit;
    *commit.mutable_context() = operation("edit-commit");
    commit.mutable_command()->set_preview_id(previewed.preview_id());
    pb::DtoEditorTextCommitResult committed;
    status = call<pb::EditingService>("Commit", context().get(), commit, &committed);
    ASSERT_TRUE(status.ok()) << status.error_message();
    // Without this the next operation() would still carry the snapshot from before the commit. A
    // failed assertion above returns early and skips it, which is why callers wrap the helper in
    // ASSERT_NO_FATAL_FAILURE.
    refresh();
  }

  // Previews and commits the page edit `request`, which `name` names.
  void edit_pages(const std::string& name, const pb::PagePreviewRequest& request) {
    // The caller's request already holds its snapshot, so it has to be built after the previous
    // edit's refresh(). The test does so by building each request in the argument of its own call.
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

  // The files a page output or a merge handed out, as `name`-N.pdf, in the order of the reply.
  std::vector<std::filesystem::path> handed_out(const std::string& name,
                                                const pb::PageOutputReply& reply) {
    std::vector<std::filesystem::path> out;
    for (const auto& item : reply.outputs()) {
      pb::ResourceRequest request;
      *request.mutable_snapshot() = test_support::snapshot_of(session_);
      request.mutable_page_output()->set_output_id(item.output_id());
      // The context is kept in a variable because it must outlive the stream. The single calls
      // elsewhere can use a temporary, which lives until the call has returned.
      auto client = context(std::chrono::seconds(30));
      auto reader =
          stream<pb::ResourceService, pb::ResourceChunk>("ReadResource", client.get(), request);
      std::string bytes;
      pb::ResourceChunk chunk;
      // Read() gives false both at the end of the stream and when it breaks off, and only the
      // status from Finish() tells the two apart. Chunks that carry no data are passed over.
      while (reader->Read(&chunk)) {
        if (chunk.has_data()) bytes += chunk.data().content();
      }
      const auto status = reader->Finish();
      EXPECT_TRUE(status.ok()) << status.error_message();
      // The size is read before the path is added, so numbering starts at 1: the parts of a split
      // named "aes-256-split" become aes-256-split-1.pdf and aes-256-split-2.pdf.
      out.push_back(dir_.path() / (name + "-" + std::to_string(out.size() + 1) + ".pdf"));
      std::ofstream(out.back(), std::ios::binary) << bytes;
    }
    return out;
  }

  std::vector<std::filesystem::path> output(const std::string& name,
                                            const pb::EditorPageOutputRequestChoice& command) {
    pb::PageOutputRequest request;
    *request.mutable_context() = operation(name);
    *request.mutable_command() = command;
    pb::PageOutputReply reply;
    auto status = call<pb::PageService>("PrepareOutput", context(std::chrono::seconds(30)).get(),
                                        request, &reply);
    EXPECT_TRUE(status.ok()) << status.error_message();
    return handed_out(name, reply);
  }

  // The merge of the files `paths` staged, then the session's own document.
  std::vector<std::filesystem::path> merge_after(const std::string& name,
                                                 const std::vector<std::string>& paths) {
    pb::MergeImportRequest import;
    *import.mutable_context() = operation(name + "-import");
    for (const auto& path : paths) import.add_authorized_pdf_paths(path);
    import.set_reset(true);
    pb::DtoEditorMergeImportResult imported;
    auto status = call<pb::PageService>("ImportMergeSources", context().get(), import, &imported);
    EXPECT_TRUE(status.ok()) << status.error_message();
    pb::MergeOutputRequest request;
    *request.mutable_context() = operation(name);
    // The order of the ids is the order of the documents in the merged file. The imported sources
    // go first and "current", the session's own document, goes last, so a plain import stands
    // ahead of the encrypted one.
    for (const auto& source : imported.sources().items())
      request.mutable_source_ids()->add_source_ids(source.source_id());
    request.mutable_source_ids()->add_source_ids("current");
    pb::PageOutputReply reply;
    status = call<pb::PageService>("PrepareMerge", context(std::chrono::seconds(30)).get(), request,
                                   &reply);
    EXPECT_TRUE(status.ok()) << status.error_message();
    return handed_out(name, reply);
  }

  pb::PagePreviewRequest rotate_first_page() const {
    pb::PagePreviewRequest request;
    *request.mutable_context() = operation("rotate");
    auto& command = *request.mutable_command()->mutable_case_5();
    command.set_operation("rotate");
    // Page lists count from 1, while the text edit's page counts from 0: item 1 here is the page
    // that edit_text() reaches as page 0.
    command.mutable_pages()->add_items(1);
    command.set_degrees(90);
    return request;
  }

  pb::PagePreviewRequest delete_second_page() const {
    pb::PagePreviewRequest request;
    *request.mutable_context() = operation("delete");
    auto& command = *request.mutable_command()->mutable_case_1();
    command.set_operation("delete");
    // Item 2 is the second of the two pages, so the page left over is the one that holds both the
    // new text and the rotation.
    command.mutable_pages()->add_items(2);
    return request;
  }
};

struct EncryptionKind {
  const char* name;
  // Starts with the key length, as encrypted() puts these straight after the two passwords.
  std::vector<std::string> encryption;
};

// The restricted rows are needed beside the open ones: an engine that kept the method but reset
// the permissions to allow everything could still pass on an unrestricted file. At 128 bits the
// cipher is chosen by --use-aes, so that length appears with both RC4 and AES.
const EncryptionKind kKinds[] = {
    {"rc4-40", {"40"}},
    {"rc4-40-restricted", {"40", "--print=n", "--modify=n", "--extract=n"}},
    {"rc4-128", {"128", "--use-aes=n"}},
    {"rc4-128-restricted", {"128", "--use-aes=n", "--print=low", "--modify=none"}},
    {"aes-128", {"128", "--use-aes=y"}},
    {"aes-128-restricted", {"128", "--use-aes=y", "--extract=n", "--assemble=n"}},
    {"aes-256", {"256"}},
    {"aes-256-restricted", {"256", "--print=none", "--modify=annotate", "--extract=n"}},
    {"aes-256-clear-metadata", {"256", "--cleartext-metadata"}},
};

TEST_F(StandInEncryptedFiles, EditsAndPageEditsAreSavedWithTheFilesEncryptionAndPermissions) {
  ASSERT_NO_FATAL_FAILURE(start_engine());
  for (const auto& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    const auto original = encrypted(kind.name, kind.encryption);
    ASSERT_NO_FATAL_FAILURE(open(original));
    // One engine serves all the kinds, but each has a session of its own, so unit ids are read
    // afresh here and not carried over from the kind before.
    const auto units = page_model().editable_text_units();
    ASSERT_EQ(units.items_size(), 1);
    ASSERT_EQ(units.items(0).text(), "Hello world");
    ASSERT_NO_FATAL_FAILURE(edit_text(units.items(0).unit_id(), "Hello there"));
    ASSERT_NO_FATAL_FAILURE(edit_pages("rotate", rotate_first_page()));
    ASSERT_NO_FATAL_FAILURE(edit_pages("delete", delete_second_page()));

    // The "-saved" suffix keeps the original in place, as its encryption is read again below for
    // the comparison.
    const auto saved = dir_.path() / (std::string(kind.name) + "-saved.pdf");
    std::ofstream(saved, std::ios::binary) << read_artifact(session_);
    EXPECT_TRUE(standin_test::qpdf_checks(saved));
    EXPECT_EQ(encryption_of(saved), encryption_of(original));
    const std::string text = standin_test::pdftotext_page(saved, 0);
    EXPECT_NE(text.find("Hello there"), std::string::npos) << text;
    // Finding the new text alone would not show that the old was removed: a page with "Hello
    // there" written over "Hello world" would pass the check above and fail here.
    EXPECT_EQ(text.find("world"), std::string::npos) << text;
    QPDF read;
    // No password is given: the user password is empty, so the file must still open without one
    // after saving.
    read.processFile(saved.string().c_str());
    auto pages = QPDFPageDocumentHelper(read).getAllPages();
    ASSERT_EQ(pages.size(), 1u);
    // getAttribute also finds a value inherited from the page tree, so the check holds wherever
    // the rotation was written.
    EXPECT_EQ(pages[0].getAttribute("/Rotate", false).getIntValueAsInt(), 90);
  }
}

// Pages taken out of a protected file stay protected: an extract and the parts of a split keep
// its encryption and permissions, and so does a merge, whose file is encrypted as the first of
// its documents that is, even behind a document that is not.
TEST_F(StandInEncryptedFiles, FilesThePageOperationsHandOutKeepTheEncryptionOfTheirSource) {
  ASSERT_NO_FATAL_FAILURE(start_engine());
  // This needs a name other than plain.pdf, which encrypted() writes anew for each kind with the
  // "Hello world" text.
  const auto plain = dir_.path() / "plain-first.pdf";
  std::ofstream(plain, std::ios::binary)
      << test_pdf::make_text_pdf("BT /F1 12 Tf 20 250 Td (Plain page) Tj ET\n");
  pb::EditorPageOutputRequestChoice extract;
  extract.mutable_case_1()->set_operation("extract");
  extract.mutable_case_1()->mutable_pages()->add_items(2);
  // Splitting every page of a two-page document gives two parts. With the single extract that
  // makes the three files expected below.
  pb::EditorPageOutputRequestChoice split;
  split.mutable_case_3()->set_operation("split");
  split.mutable_case_3()->set_mode("every_page");
  for (const auto& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    const auto original = encrypted(kind.name, kind.encryption);
    ASSERT_NO_FATAL_FAILURE(open(original));
    const std::string name = kind.name;
    std::vector<std::filesystem::path> files = output(name + "-extract", extract);
    for (const auto& part : output(name + "-split", split)) files.push_back(part);
    const auto merged = merge_after(name + "-merge", {plain.string()});
    // These stop the test before front() is called on an empty list.
    ASSERT_EQ(files.size(), 3u);
    ASSERT_EQ(merged.size(), 1u);
    // The merged file joins the list so that it is held to the same encryption as the others,
    // though its first document has none.
    files.push_back(merged.front());
    for (const auto& file : files) {
      SCOPED_TRACE(file.filename().string());
      EXPECT_TRUE(standin_test::qpdf_checks(file));
      EXPECT_EQ(encryption_of(file), encryption_of(original));
    }
    EXPECT_NE(standin_test::pdftotext_page(files.front(), 0).find("Hello world"),
              std::string::npos);
    EXPECT_NE(standin_test::pdftotext_page(merged.front(), 0).find("Plain page"),
              std::string::npos);
    // Index 2 lies behind the plain document, so this shows that the encrypted document's text is
    // readable in the merged file too.
    EXPECT_NE(standin_test::pdftotext_page(merged.front(), 2).find("Hello world"),
              std::string::npos);
  }
}

}  // namespace
}  // namespace wendle::editor::sidecar
