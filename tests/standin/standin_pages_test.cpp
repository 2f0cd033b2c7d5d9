// The stand-in engine's page service on real PDF files: previews of page edits and their commits
// read back with qpdf, the page history, extracts and splits, merges of staged files, and the
// changing-call wrapper's receipts, repeated request ids and lost replies.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFOutlineDocumentHelper.hh>
#include <set>
#include <sstream>

#include "editor/codec/bridge_json.hpp"
#include "kelvor/sidecar/v2/pages.grpc.pb.h"
#include "kelvor/sidecar/v2/reading.grpc.pb.h"
#include "kelvor/sidecar/v2/resources.grpc.pb.h"
#include "kelvor/sidecar/v2/sessions.grpc.pb.h"
#include "kelvor/sidecar/v2/tasks.grpc.pb.h"
#include "protocol/message_codec.hpp"
#include "protocol/messages/all.hpp"
#include "tests/editor/test_pdf.hpp"
#include "tests/standin/real_pdfs.hpp"
#include "tests/standin/standin_test_client.hpp"

namespace wendle::editor::sidecar {
namespace {

using namespace std::chrono_literals;
namespace pb = kelvor::sidecar::v2;
namespace ours = protocol::v2;

// Each page of a document as qpdf reads it: its width and its /Rotate.
struct ReadPage {
  int width;
  int rotate;
  // The defaulted comparison lets whole vectors of pages be checked with one EXPECT_EQ.
  friend bool operator==(const ReadPage&, const ReadPage&) = default;
};

// The QPDF object reads from the caller's bytes without copying them, so they must stay alive
// until the pages are read, which they do within this function.
std::vector<ReadPage> read_pages(const std::string& bytes) {
  QPDF pdf;
  pdf.processMemoryFile("read back", bytes.data(), bytes.size());
  std::vector<ReadPage> pages;
  for (auto& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
    // getAttribute also finds values a page inherits from its page tree node, which a plain key
    // lookup on the page would miss. The third number of the box is its right edge, and that
    // equals the width only when the box starts at 0.
    auto box = page.getAttribute("/MediaBox", false);
    auto rotate = page.getAttribute("/Rotate", false);
    pages.push_back({box.getArrayItem(2).getIntValueAsInt(),
                     rotate.isInteger() ? rotate.getIntValueAsInt() : 0});
  }
  return pages;
}

// On the numbered test documents the width tells which page it is: page 1 is 100 wide, page 2 is
// 200, and so on. {300, 100} therefore means old page 3 followed by old page 1.
std::vector<int> widths_of(const std::vector<ReadPage>& pages) {
  std::vector<int> widths;
  for (const auto& page : pages) widths.push_back(page.width);
  return widths;
}

// True when the shell's codec takes `reply` as the schema type `name` (required keys, literals).
template <class Ours>
bool bridges(std::string_view name, const google::protobuf::Message& reply) {
  // The reply goes through its wire bytes, written by protobuf and read by the shell's own
  // decoder, so the two sides are checked against each other. Either a failed decode or a failed
  // step to JSON gives false.
  const std::string bytes = reply.SerializeAsString();
  auto decoded = protocol::wire::decode<Ours>(
      std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  return decoded && codec::bridge_to_json(name, *decoded).has_value();
}

std::string reason_of(const grpc::Status& status) {
  auto detail = test_support::detail_of(status);
  // The placeholder text makes a status without detail, a success included, fail a comparison with
  // a readable message.
  return detail ? detail->reason_code() : "(no detail)";
}

// session_ is the last summary fetched, and operation() stamps its revision on the requests. After
// a change of revision it has to be refreshed before the next request is built: preview_and_commit
// and a successful history do this themselves, while a plain commit leaves it to the test.
class StandInPages : public test_support::StandInSessionTest {
 protected:
  // Starts the engine (with `script` when given) and opens a session on a numbered PDF.
  void open_document(int pages, const std::string& script = {},
                     std::vector<test_pdf::TestBookmark> bookmarks = {}) {
    // A failed ASSERT leaves only the function it stands in. The wrapper passes the failure up, so
    // that a test does not go on without a session; open_bytes and the tests do the same at their
    // own level.
    ASSERT_NO_FATAL_FAILURE(
        open_bytes(test_pdf::make_test_pdf(
                       pages, {.numbered_widths = true, .bookmarks = std::move(bookmarks)}),
                   script));
  }

  // Starts the engine (with `script` when given) and opens a session on `bytes`.
  void open_bytes(const std::string& bytes, const std::string& script = {}) {
    // The engine has to run before the session call, and the file has to be written before the
    // engine is asked to open it.
    ASSERT_NO_FATAL_FAILURE(start_engine(script));
    const auto path = write_file("document.pdf", bytes);
    ASSERT_NO_FATAL_FAILURE(open_file(path));
  }

  // Opens a session on the file at `path` with the engine started.
  void open_file(const std::string& path) {
    pb::OpenSessionRequest request;
    // The id is fixed because a test calls this helper once. A test that opens several files on
    // one engine gives its own ids, as the one with the manuals does.
    request.set_request_id("open-1");
    request.set_authorized_pdf_path(path);
    auto status = call<pb::SessionService>("OpenSession", context().get(), request, &session_);
    ASSERT_TRUE(status.ok()) << status.error_message();
  }

  std::string write_file(const std::string& name, const std::string& bytes) {
    const auto path = dir_.path() / name;
    // The temporary stream closes at the end of the statement, so the file is complete when its
    // path is handed out.
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }

  // A context on the session's current revision, as the engine last reported it.
  pb::OperationContext operation(const std::string& request_id) const {
    // The snapshot is taken when the request is built, not when it is sent. A request kept across
    // a commit still names the old revision.
    pb::OperationContext context;
    context.set_request_id(request_id);
    context.mutable_snapshot()->set_session_id(session_.session_id());
    context.mutable_snapshot()->set_artifact_revision_id(session_.artifact_revision_id());
    return context;
  }

  // The builders below only fill in a message and send nothing. Page numbers count from 1, and the
  // engine is left to judge them, so refused values such as 0 or 180 degrees can be built as well.
  pb::PagePreviewRequest rotate(const std::string& request_id, std::vector<std::uint32_t> pages,
                                double degrees = 90) const {
    pb::PagePreviewRequest request;
    *request.mutable_context() = operation(request_id);
    // The numbered branch and the operation text both describe the command, so a builder has to
    // set the two to match.
    auto& command = *request.mutable_command()->mutable_case_5();
    command.set_operation("rotate");
    for (auto page : pages) command.mutable_pages()->add_items(page);
    command.set_degrees(degrees);
    return request;
  }

  // The order names old page numbers in their new sequence: {3, 1, 2} on widths 100, 200, 300
  // gives 300, 100, 200.
  pb::PagePreviewRequest reorder(const std::string& request_id,
                                 std::vector<std::uint32_t> order) const {
    pb::PagePreviewRequest request;
    *request.mutable_context() = operation(request_id);
    auto& command = *request.mutable_command()->mutable_case_2();
    command.set_operation("reorder");
    for (auto page : order) command.mutable_order()->add_items(page);
    return request;
  }

  // The page is signed so that a test can also send -1 and see it refused.
  pb::PagePreviewRequest insert_blank(const std::string& request_id, std::int32_t after) const {
    pb::PagePreviewRequest request;
    *request.mutable_context() = operation(request_id);
    auto& command = *request.mutable_command()->mutable_case_3();
    command.set_operation("insert_blank");
    command.set_after_page(after);
    return request;
  }

  // The copies go in as one block behind the page `after`, in the order listed. With widths 100,
  // 200, 200, 300, copying {4, 1} after page 4 appends 300 and then 100.
  pb::PagePreviewRequest duplicate(const std::string& request_id, std::vector<std::uint32_t> pages,
                                   std::int32_t after) const {
    pb::PagePreviewRequest request;
    *request.mutable_context() = operation(request_id);
    auto& command = *request.mutable_command()->mutable_case_4();
    command.set_operation("duplicate");
    for (auto page : pages) command.mutable_pages()->add_items(page);
    command.set_after_page(after);
    return request;
  }

  // The numbers refer to the pages as they stand in the current revision, not to the widths: after
  // a reorder to 300, 100, 200, deleting {1, 3} leaves the page of width 100.
  pb::PagePreviewRequest remove(const std::string& request_id,
                                std::vector<std::uint32_t> pages) const {
    pb::PagePreviewRequest request;
    *request.mutable_context() = operation(request_id);
    auto& command = *request.mutable_command()->mutable_case_1();
    command.set_operation("delete");
    for (auto page : pages) command.mutable_pages()->add_items(page);
    return request;
  }

  grpc::Status preview(const pb::PagePreviewRequest& request, pb::DtoEditorTextPreviewResult& out,
                       std::chrono::milliseconds deadline = 10s) {
    return call<pb::PageService>("Preview", context(deadline).get(), request, &out);
  }

  // The request carries both the session's current revision and the preview's id. To resend a
  // commit, keep this message: building it again after refresh() puts another revision under the
  // same request id.
  pb::TextCommitRequest commit_request(const std::string& request_id,
                                       const std::string& preview_id) const {
    pb::TextCommitRequest request;
    *request.mutable_context() = operation(request_id);
    request.mutable_command()->set_preview_id(preview_id);
    return request;
  }

  // session_ is left as it was, so a test can resend the same request or look at the receipt
  // before it calls refresh().
  grpc::Status commit(const pb::TextCommitRequest& request, pb::DtoEditorPageCommitResult& out,
                      std::chrono::milliseconds deadline = 10s) {
    return call<pb::PageService>("Commit", context(deadline).get(), request, &out);
  }

  // Previews and commits in one go; the session follows the new revision.
  pb::DtoEditorPageCommitResult preview_and_commit(const pb::PagePreviewRequest& request) {
    pb::DtoEditorTextPreviewResult previewed;
    auto status = preview(request, previewed);
    EXPECT_TRUE(status.ok()) << status.error_message();
    pb::DtoEditorPageCommitResult committed;
    // The commit's request id is derived from the preview's, for example rotate-1-commit, so
    // distinct previews give distinct commits.
    status =
        commit(commit_request(request.context().request_id() + "-commit", previewed.preview_id()),
               committed);
    // These checks are EXPECT because ASSERT cannot be used in a function that returns a value.
    // After a failure the caller still gets a message, though an empty one.
    EXPECT_TRUE(status.ok()) << status.error_message();
    refresh();
    return committed;
  }

  // session_ moves only when the step was carried out. After a refusal or a lost reply it still
  // holds the earlier summary, and a test that wants the engine's state has to refresh it.
  grpc::Status history(const std::string& request_id, const std::string& action,
                       pb::DtoEditorPageHistoryResult& out) {
    pb::PageHistoryRequest request;
    *request.mutable_context() = operation(request_id);
    request.set_action(action);
    auto status = call<pb::PageService>("RestoreHistory", context().get(), request, &out);
    if (status.ok()) refresh();
    return status;
  }

  grpc::Status output(const pb::EditorPageOutputRequestChoice& command, pb::PageOutputReply& out,
                      const std::string& request_id = "output-1") {
    pb::PageOutputRequest request;
    *request.mutable_context() = operation(request_id);
    *request.mutable_command() = command;
    // Splitting a whole manual is real work: a loaded machine may need more than the usual ten
    // seconds.
    return call<pb::PageService>("PrepareOutput", context(std::chrono::seconds(60)).get(), request,
                                 &out);
  }

  // The paths are sent in the order given, repeats included, because the engine reports the
  // repeats itself. `reset` drops the files staged so far before these are added.
  grpc::Status import(const std::string& request_id, const std::vector<std::string>& paths,
                      bool reset, pb::DtoEditorMergeImportResult& out) {
    pb::MergeImportRequest request;
    *request.mutable_context() = operation(request_id);
    for (const auto& path : paths) request.add_authorized_pdf_paths(path);
    request.set_reset(reset);
    return call<pb::PageService>("ImportMergeSources", context().get(), request, &out);
  }

  // The selection is copied before the context is added, so the caller's message stays free of any
  // request id.
  grpc::Status merge(const pb::MergeOutputRequest& selection, pb::PageOutputReply& out,
                     const std::string& request_id) {
    pb::MergeOutputRequest request = selection;
    *request.mutable_context() = operation(request_id);
    return call<pb::PageService>("PrepareMerge", context().get(), request, &out);
  }

  // An operation is looked up by session, method and request id, with the method written as
  // Service.Method. The lookup answers while the operation is still running, which is what makes
  // the running state visible to a test.
  pb::OperationReceipt receipt(const std::string& request_id, const std::string& method) {
    pb::OperationRef ref;
    ref.set_session_id(session_.session_id());
    ref.set_method(method);
    ref.set_request_id(request_id);
    pb::OperationReceipt out;
    auto status = call<pb::TaskService>("GetOperation", context(3s).get(), ref, &out);
    EXPECT_TRUE(status.ok()) << status.error_message();
    return out;
  }

  // The session's summary as the engine has it now.
};

TEST_F(StandInPages, PreviewAndCommitMakeRealRevisionsThatUndoAndRedoWalkBack) {
  ASSERT_NO_FATAL_FAILURE(open_document(3));

  pb::DtoEditorTextPreviewResult previewed;
  ASSERT_TRUE(preview(rotate("rotate-1", {2}), previewed).ok());
  EXPECT_EQ(previewed.preview_id(), "preview-1");
  EXPECT_EQ(previewed.candidate_artifact_revision_id(), "candidate-1");
  EXPECT_EQ(previewed.verification_status(), "pass");
  EXPECT_EQ(previewed.schema_version(), 2u);
  EXPECT_TRUE(bridges<ours::DtoEditorTextPreviewResult>("DtoEditorTextPreviewResult", previewed));
  refresh();
  // The candidate exists beside the document, so the revision may change only with the commit.
  EXPECT_EQ(session_.artifact_revision_id(), "revision-1-1") << "a preview changes nothing";

  pb::DtoEditorPageCommitResult committed;
  ASSERT_TRUE(commit(commit_request("commit-1", "preview-1"), committed).ok());
  EXPECT_TRUE(bridges<ours::DtoEditorPageCommitResult>("DtoEditorPageCommitResult", committed));
  EXPECT_EQ(committed.artifact_revision_id(), "revision-1-2");
  EXPECT_EQ(committed.model_revision(), 2u);
  EXPECT_TRUE(committed.can_undo());
  EXPECT_FALSE(committed.can_redo());
  EXPECT_EQ(committed.file_size(), previewed.file_size());
  refresh();
  const std::string rotated = read_artifact(session_);
  // Three values have to agree: the size promised by the preview, the size in the commit's reply
  // and the length of the bytes actually read.
  EXPECT_EQ(rotated.size(), committed.file_size());
  EXPECT_EQ(read_pages(rotated), (std::vector<ReadPage>{{100, 0}, {200, 90}, {300, 0}}));

  // The page turned before travels with its rotation: {100, 0}, {200, 90}, {300, 0} becomes {300,
  // 0}, {100, 0}, {200, 90}.
  preview_and_commit(reorder("reorder-1", {3, 1, 2}));
  EXPECT_EQ(session_.artifact_revision_id(), "revision-1-3");
  EXPECT_EQ(read_pages(read_artifact(session_)),
            (std::vector<ReadPage>{{300, 0}, {100, 0}, {200, 90}}));

  // Pages 1 and 3 are now those of width 300 and 200, so the one left is 100 wide. This makes
  // revision-1-4, the one the first undo leaves.
  preview_and_commit(remove("delete-1", {1, 3}));
  EXPECT_EQ(session_.page_count(), 1u);
  EXPECT_EQ(widths_of(read_pages(read_artifact(session_))), std::vector<int>{100});

  // Undo walks back along the revisions, naming the edit it takes back; redo makes it again.
  pb::DtoEditorPageHistoryResult restored;
  ASSERT_TRUE(history("undo-1", "undo", restored).ok());
  EXPECT_TRUE(bridges<ours::DtoEditorPageHistoryResult>("DtoEditorPageHistoryResult", restored));
  EXPECT_EQ(restored.restored_action(), "delete");
  // An undo goes back to the id of the earlier revision instead of making a new one, and its file
  // is the one read for the size check below.
  EXPECT_EQ(restored.artifact_revision_id(), "revision-1-3");
  EXPECT_EQ(restored.page_count(), 3u);
  // The model revision counts each change, undo and redo included: 1 at the start, 4 after three
  // commits, 5 after this undo. It grows even though the artifact revision goes back.
  EXPECT_EQ(restored.model_revision(), 5u);
  EXPECT_TRUE(restored.can_undo());
  EXPECT_TRUE(restored.can_redo());
  EXPECT_EQ(restored.file_size(), read_artifact(session_).size());

  ASSERT_TRUE(history("undo-2", "undo", restored).ok());
  EXPECT_EQ(restored.restored_action(), "reorder");
  EXPECT_EQ(restored.artifact_revision_id(), "revision-1-2");
  ASSERT_TRUE(history("redo-1", "redo", restored).ok());
  EXPECT_EQ(restored.restored_action(), "reorder");
  EXPECT_EQ(restored.artifact_revision_id(), "revision-1-3");
  // Only the reorder has been made again; the delete is still undone, so one more redo is
  // possible.
  EXPECT_TRUE(restored.can_redo());
  EXPECT_EQ(session_.page_count(), 3u);
  // Two undos and one redo came after model revision 4, which gives 7.
  EXPECT_EQ(session_.model_revision(), 7u);

  // A new edit after an undo drops the undone step.
  auto after = preview_and_commit(rotate("rotate-2", {1}));
  // revision-1-4 belonged to the undone delete. Its number is not used again, so the new edit
  // becomes revision-1-5.
  EXPECT_EQ(after.artifact_revision_id(), "revision-1-5");
  EXPECT_FALSE(after.can_redo());
  EXPECT_EQ(history("redo-2", "redo", restored).error_code(),
            grpc::StatusCode::FAILED_PRECONDITION);
}

// A page edit changes the pages and nothing else of the document: its outline and its layers stay,
// and a deleted page leaves the file, so that a bookmark to it leads nowhere and its content is
// not written.
TEST_F(StandInPages, APageEditKeepsTheOutlineAndADeletedPageGoesWhole) {
  // A bookmark is given as its level, its title and the page it leads to. One entry per page makes
  // it clear which destination is lost with page 1.
  ASSERT_NO_FATAL_FAILURE(open_document(3, {}, {{1, "One", 1}, {1, "Two", 2}, {1, "Three", 3}}));
  preview_and_commit(rotate("rotate-1", {2}));
  preview_and_commit(remove("delete-1", {1}));
  const std::string edited = read_artifact(session_);
  QPDF pdf;
  pdf.processMemoryFile("edited", edited.data(), edited.size());
  EXPECT_EQ(read_pages(edited), (std::vector<ReadPage>{{200, 90}, {300, 0}}));
  // The outline is a linked list: /First gives the first entry and /Next the one after it. A
  // missing key reads as null, which is no dictionary, and that ends the loop.
  auto first = pdf.getRoot().getKey("/Outlines").getKey("/First");
  std::vector<std::string> titles;
  std::vector<bool> leads_somewhere;
  for (auto item = first; item.isDictionary(); item = item.getKey("/Next")) {
    titles.push_back(item.getKey("/Title").getUTF8Value());
    // The first element of the destination is a reference to the page. When that page is no longer
    // in the file, the reference resolves to null and the entry is recorded as leading nowhere.
    leads_somewhere.push_back(item.getKey("/Dest").getArrayItem(0).isDictionary());
  }
  EXPECT_EQ(titles, (std::vector<std::string>{"One", "Two", "Three"}));
  EXPECT_EQ(leads_somewhere, (std::vector<bool>{false, true, true}));
  // All objects are searched, not just the page tree, because a page could be out of the tree and
  // still be written to the file. Width 100 picks out page 1, the deleted one.
  for (auto& object : pdf.getAllObjects()) {
    if (object.isDictionary() && object.getKey("/Type").isNameAndEquals("/Page")) {
      EXPECT_NE(object.getKey("/MediaBox").getArrayItem(2).getIntValueAsInt(), 100)
          << "the deleted page is still in the file";
    }
  }
}

TEST_F(StandInPages, APageEditKeepsTheLayers) {
  ASSERT_NO_FATAL_FAILURE(open_bytes(test_pdf::make_layered_pdf(2)));
  preview_and_commit(rotate("rotate-2", {1}));
  const std::string layered = read_artifact(session_);
  QPDF layers;
  layers.processMemoryFile("layered", layered.data(), layered.size());
  // The layers hang from the document's root and not from its pages, so an edit that copied only
  // pages into a new file would lose both groups.
  EXPECT_EQ(layers.getRoot().getKey("/OCProperties").getKey("/OCGs").getArrayNItems(), 2);
  EXPECT_EQ(read_pages(layered), (std::vector<ReadPage>{{200, 90}, {200, 0}}));
}

TEST_F(StandInPages, BlankPagesAndCopiesGoAfterTheNamedPage) {
  ASSERT_NO_FATAL_FAILURE(open_document(3));
  // The turn comes first, so that page 2 has a rotation for the blank page to take over. Without
  // it, a blank page that ignored the rotation would look right.
  preview_and_commit(rotate("rotate-1", {2}));
  // The blank page takes the size and the turn of the page it follows, and has no content.
  preview_and_commit(insert_blank("blank-1", 2));
  EXPECT_EQ(session_.page_count(), 4u);
  const std::string with_blank = read_artifact(session_);
  EXPECT_EQ(read_pages(with_blank),
            (std::vector<ReadPage>{{100, 0}, {200, 90}, {200, 90}, {300, 0}}));
  QPDF pdf;
  pdf.processMemoryFile("read back", with_blank.data(), with_blank.size());
  // Index 2 is the third page, the one just inserted after page 2. The raw stream is measured, so
  // the content has to be empty as stored and not only after decoding.
  EXPECT_EQ(QPDFPageDocumentHelper(pdf)
                .getAllPages()[2]
                .getObjectHandle()
                .getKey("/Contents")
                .getRawStreamData()
                ->getSize(),
            0u);

  // The document now has the widths 100, 200, 200, 300, so page 4 is the last one and the copies
  // of pages 4 and 1 follow it.
  preview_and_commit(duplicate("duplicate-1", {4, 1}, 4));
  EXPECT_EQ(widths_of(read_pages(read_artifact(session_))),
            (std::vector<int>{100, 200, 200, 300, 300, 100}));
  pb::DtoEditorPageHistoryResult restored;
  ASSERT_TRUE(history("undo-1", "undo", restored).ok());
  EXPECT_EQ(restored.restored_action(), "duplicate");
  ASSERT_TRUE(history("undo-2", "undo", restored).ok());
  EXPECT_EQ(restored.restored_action(), "insert_blank");
  EXPECT_EQ(restored.page_count(), 3u);

  // The two undos above brought the document back to three pages. That makes 4 the first number
  // past the end; with the six pages from before, it would have been a page of the document.
  for (std::int32_t after : {0, 4, -1}) {
    SCOPED_TRACE(after);
    pb::DtoEditorTextPreviewResult out;
    // Adding 10 gives the ids blank-10, blank-14 and blank-9, distinct from each other and from
    // blank-1 above, so none is taken for a repeat of an earlier request.
    auto status = preview(insert_blank("blank-" + std::to_string(after + 10), after), out);
    EXPECT_EQ(reason_of(status), "editor_page_out_of_range");
    EXPECT_EQ(test_support::detail_of(status)->field(), "command.after_page");
  }
  pb::DtoEditorTextPreviewResult out;
  // A page named twice is refused here, whereas an extract accepts the repeat and writes the page
  // again.
  EXPECT_EQ(reason_of(preview(duplicate("duplicate-2", {1, 1}, 1), out)), "editor_request_invalid");
}

TEST_F(StandInPages, PageEditsAndHistoryRefuseWithDetails) {
  ASSERT_NO_FATAL_FAILURE(open_document(3));
  // This preview is kept for the commit c2 further down, which also shows that the refused
  // previews in between leave it usable.
  pb::DtoEditorTextPreviewResult first;
  ASSERT_TRUE(preview(rotate("rotate-1", {1}), first).ok());

  // Only the session and the revision are replaced, so the command stays a valid one and the
  // refusal has to come from the snapshot.
  auto on_session = [&](pb::PagePreviewRequest request, const std::string& session_id,
                        const std::string& revision_id) {
    request.mutable_context()->mutable_snapshot()->set_session_id(session_id);
    request.mutable_context()->mutable_snapshot()->set_artifact_revision_id(revision_id);
    return request;
  };
  // The request ids p1 to p9 differ on purpose: a repeated id is answered from its first operation
  // and would not test the new command. The one empty id is the case under test.
  const struct {
    const char* name;
    pb::PagePreviewRequest request;
    grpc::StatusCode code;
    std::string reason;
    std::string field;
  } previews[] = {
      {"rotate by 180", rotate("p1", {1}, 180), grpc::StatusCode::INVALID_ARGUMENT,
       "editor_request_invalid", "command.degrees"},
      {"rotate a page past the end", rotate("p2", {2, 4}), grpc::StatusCode::OUT_OF_RANGE,
       "editor_page_out_of_range", "command.pages"},
      {"rotate page 0", rotate("p3", {0}), grpc::StatusCode::OUT_OF_RANGE,
       "editor_page_out_of_range", "command.pages"},
      {"reorder only some pages", reorder("p4", {2, 1}), grpc::StatusCode::INVALID_ARGUMENT,
       "editor_request_invalid", "command.order"},
      {"reorder with a repeat", reorder("p5", {1, 1, 2}), grpc::StatusCode::INVALID_ARGUMENT,
       "editor_request_invalid", "command.order"},
      {"delete every page", remove("p6", {1, 2, 3}), grpc::StatusCode::INVALID_ARGUMENT,
       "editor_request_invalid", "command.pages"},
      {"delete nothing", remove("p7", {}), grpc::StatusCode::INVALID_ARGUMENT,
       "editor_request_invalid", "command.pages"},
      {"no request id", rotate("", {1}), grpc::StatusCode::INVALID_ARGUMENT,
       "editor_request_invalid", "context.request_id"},
      {"unknown session", on_session(rotate("p8", {1}), "session-9", "revision-9-1"),
       grpc::StatusCode::NOT_FOUND, "editor_session_not_found", ""},
      {"stale revision", on_session(rotate("p9", {1}), "session-1", "revision-1-0"),
       grpc::StatusCode::FAILED_PRECONDITION, "editor_revision_conflict", ""},
  };
  for (const auto& c : previews) {
    SCOPED_TRACE(c.name);
    pb::DtoEditorTextPreviewResult out;
    auto status = preview(c.request, out);
    EXPECT_EQ(status.error_code(), c.code);
    auto detail = test_support::detail_of(status);
    // Reading the detail below needs it to be there, hence ASSERT. The cases on the session and
    // its revision expect an empty field, since no part of the command is at fault.
    ASSERT_TRUE(detail.has_value());
    EXPECT_EQ(detail->reason_code(), c.reason);
    EXPECT_EQ(detail->field(), c.field);
  }
  pb::DtoEditorTextPreviewResult unused;
  auto out_of_range = test_support::detail_of(preview(rotate("p10", {2, 5}), unused));
  ASSERT_TRUE(out_of_range.has_value());
  // The document has three pages, so of {2, 5} only 5 is reported; page 2 is fine and must not be
  // listed.
  EXPECT_EQ(std::vector<std::uint32_t>(out_of_range->affected_page_numbers().begin(),
                                       out_of_range->affected_page_numbers().end()),
            std::vector<std::uint32_t>{5});

  // A refused operation keeps its detail in its receipt.
  auto failed = receipt("p1", "PageService.Preview");
  // p1 is the rotation by 180 degrees from the table. Its receipt has to repeat the reason the
  // call itself gave.
  EXPECT_EQ(failed.state(), pb::OPERATION_FAILED);
  EXPECT_EQ(failed.error().reason_code(), "editor_request_invalid");

  pb::DtoEditorPageCommitResult committed;
  EXPECT_EQ(reason_of(commit(commit_request("c1", "preview-9"), committed)),
            "editor_preview_not_found");
  ASSERT_TRUE(commit(commit_request("c2", first.preview_id()), committed).ok());
  refresh();
  // The first preview was made on the revision the commit replaced.
  pb::DtoEditorTextPreviewResult stale;
  // This preview is based on revision-1-2. The next line commits another edit and moves the
  // document to revision-1-3, which makes the preview outdated.
  ASSERT_TRUE(preview(rotate("rotate-2", {2}), stale).ok());
  preview_and_commit(rotate("rotate-3", {3}));
  // commit_request names the current revision, so the conflict comes from the revision the preview
  // was made on and not from the request's own snapshot.
  EXPECT_EQ(reason_of(commit(commit_request("c3", stale.preview_id()), committed)),
            "editor_revision_conflict");

  pb::DtoEditorPageHistoryResult restored;
  EXPECT_EQ(reason_of(history("h1", "sideways", restored)), "editor_request_invalid");
  // Nothing has been undone yet, so there is nothing to redo. The two undos that follow take back
  // the two commits, c2 and the one of rotate-3, and the third finds no step left.
  EXPECT_EQ(reason_of(history("h2", "redo", restored)), "editor_history_unavailable");
  ASSERT_TRUE(history("h3", "undo", restored).ok());
  ASSERT_TRUE(history("h4", "undo", restored).ok());
  EXPECT_EQ(reason_of(history("h5", "undo", restored)), "editor_history_unavailable");
}

TEST_F(StandInPages, OutputsFollowTheSplitRulesAndTheOutlinesBookmarks) {
  // Chapters on pages 1, 3 and 5, sections on pages 1, 2 and 4; the outline's own order is not
  // the pages' order.
  ASSERT_NO_FATAL_FAILURE(open_document(5, {},
                                        {{1, "One", 1},
                                         {2, "One.a", 2},
                                         {2, "One.b", 1},
                                         {1, "Three", 5},
                                         {1, "Two", 3},
                                         {2, "Two.a", 4}}));
  using Ranges = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
  auto extract = [](std::vector<std::uint32_t> pages) {
    pb::EditorPageOutputRequestChoice command;
    command.mutable_case_1()->set_operation("extract");
    for (auto page : pages) command.mutable_case_1()->mutable_pages()->add_items(page);
    return command;
  };
  // Each number is the last page of a file. After {1, 3}, five pages fall into 1-1, 2-3 and 4-5,
  // and an empty list leaves the document in one file.
  auto boundaries = [](std::vector<std::uint32_t> after) {
    pb::EditorPageOutputRequestChoice command;
    command.mutable_case_2()->set_operation("split");
    command.mutable_case_2()->set_mode("boundaries");
    for (auto page : after) command.mutable_case_2()->mutable_boundaries()->add_items(page);
    return command;
  };
  pb::EditorPageOutputRequestChoice every_page;
  every_page.mutable_case_3()->set_operation("split");
  every_page.mutable_case_3()->set_mode("every_page");
  // The last file takes what is left: two per file on five pages gives 2, 2 and 1.
  auto fixed_count = [](std::uint32_t pages) {
    pb::EditorPageOutputRequestChoice command;
    command.mutable_case_4()->set_operation("split");
    command.mutable_case_4()->set_mode("fixed_count");
    command.mutable_case_4()->set_pages_per_file(pages);
    return command;
  };
  // A file starts at the pages that bookmarks of this level lead to, taken in page order whatever
  // the outline's order. Level 2 leads to 2, 1 and 4 here, so the files are 1-1, 2-3 and 4-5.
  auto bookmarks = [](std::uint32_t level) {
    pb::EditorPageOutputRequestChoice command;
    command.mutable_case_5()->set_operation("split");
    command.mutable_case_5()->set_mode("bookmarks");
    command.mutable_case_5()->set_bookmark_level(level);
    return command;
  };
  // The size is a goal and not a strict limit: a page is not divided, so with a target of one byte
  // the files come out at one page each and still exceed it.
  auto target_size = [](std::uint64_t bytes) {
    pb::EditorPageOutputRequestChoice command;
    command.mutable_case_6()->set_operation("split");
    command.mutable_case_6()->set_mode("target_size");
    command.mutable_case_6()->set_target_bytes(bytes);
    return command;
  };

  // The range and the page count are checked apart because they can differ in meaning. Extracting
  // {3, 1, 3} gives the range 1 to 3, its lowest and highest page, while the count of 3 comes from
  // the repeat and not from page 2.
  const struct {
    const char* name;
    pb::EditorPageOutputRequestChoice command;
    std::string operation;
    Ranges ranges;
    std::vector<std::uint32_t> page_counts;
  } cases[] = {
      {"extract with a repeat", extract({3, 1, 3}), "extract", {{1, 3}}, {3}},
      {"every page",
       every_page,
       "split",
       {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}},
       {1, 1, 1, 1, 1}},
      {"two per file", fixed_count(2), "split", {{1, 2}, {3, 4}, {5, 5}}, {2, 2, 1}},
      {"after pages 1 and 3", boundaries({1, 3}), "split", {{1, 1}, {2, 3}, {4, 5}}, {1, 2, 2}},
      {"no boundaries", boundaries({}), "split", {{1, 5}}, {5}},
      {"bookmarks of level 1", bookmarks(1), "split", {{1, 2}, {3, 4}, {5, 5}}, {2, 2, 1}},
      {"bookmarks of level 2", bookmarks(2), "split", {{1, 1}, {2, 3}, {4, 5}}, {1, 2, 2}},
      {"a target above the file", target_size(session_.file_size() * 2), "split", {{1, 5}}, {5}},
      {"a target of one byte",
       target_size(1),
       "split",
       {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}},
       {1, 1, 1, 1, 1}},
  };
  // The set lives outside the loop, so an output id has to be new across all the commands and not
  // just within one reply.
  std::set<std::string> output_ids;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pb::PageOutputReply reply;
    // The case's name goes into the request id, which keeps the commands apart for the engine and
    // makes a failing one easy to find.
    auto status = output(c.command, reply, std::string("output-") + c.name);
    ASSERT_TRUE(status.ok()) << status.error_message();
    EXPECT_TRUE(bridges<ours::PageOutputReply>("PageOutputReply", reply));
    EXPECT_EQ(reply.operation(), c.operation);
    EXPECT_EQ(reply.verification_status(), "pass");
    Ranges ranges;
    std::vector<std::uint32_t> page_counts;
    for (const auto& item : reply.outputs()) {
      ranges.emplace_back(item.start_page(), item.end_page());
      page_counts.push_back(item.page_count());
      EXPECT_GT(item.file_size(), 0u);
      EXPECT_TRUE(output_ids.insert(item.output_id()).second) << item.output_id();
    }
    EXPECT_EQ(ranges, c.ranges);
    EXPECT_EQ(page_counts, c.page_counts);
  }
  refresh();
  EXPECT_EQ(session_.artifact_revision_id(), "revision-1-1") << "outputs leave the document";

  // Boundaries have to rise and stay below the last page: a cut after page 5 of 5 would leave a
  // file without pages. The outline has two levels, so level 3 gives nothing to split at.
  const struct {
    const char* name;
    pb::EditorPageOutputRequestChoice command;
    std::string reason;
  } refused[] = {
      {"extract past the end", extract({2, 6}), "editor_page_out_of_range"},
      {"extract nothing", extract({}), "editor_request_invalid"},
      {"descending boundaries", boundaries({3, 1}), "editor_request_invalid"},
      {"a boundary at the last page", boundaries({5}), "editor_request_invalid"},
      {"zero per file", fixed_count(0), "editor_request_invalid"},
      {"a level the document lacks", bookmarks(3), "editor_request_invalid"},
      {"a target of zero", target_size(0), "editor_request_invalid"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    pb::PageOutputReply reply;
    EXPECT_EQ(reason_of(output(c.command, reply, std::string("refused-") + c.name)), c.reason);
  }

  pb::BookmarksRequest request;
  request.mutable_snapshot()->set_session_id(session_.session_id());
  request.mutable_snapshot()->set_artifact_revision_id(session_.artifact_revision_id());
  pb::DtoEditorBookmarkSummary summary;
  ASSERT_TRUE(call<pb::PageService>("GetBookmarks", context().get(), request, &summary).ok());
  EXPECT_TRUE(bridges<ours::DtoEditorBookmarkSummary>("DtoEditorBookmarkSummary", summary));
  ASSERT_EQ(summary.levels().items_size(), 2);
  // A bookmark on page 1 makes no boundary, because no page comes before it. Level 1 leads to 1, 3
  // and 5, which gives 2 boundaries and, with one more file than boundaries, 3 outputs.
  EXPECT_EQ(test_support::json_of(summary),
            R"({"levels":{"items":[{"level":1,"boundaryCount":2,"outputCount":3},)"
            R"({"level":2,"boundaryCount":2,"outputCount":3}]}})");
  // This session has only revision-1-1, so the lookup has to fail on the revision although the
  // session is known.
  request.mutable_snapshot()->set_artifact_revision_id("revision-1-7");
  EXPECT_EQ(reason_of(call<pb::PageService>("GetBookmarks", context().get(), request, &summary)),
            "editor_revision_not_found");
}

TEST_F(StandInPages, BookmarksLeadToTheirPagesThroughEveryKindOfDestination) {
  using enum test_pdf::TestDestination;
  // The top level leads to pages 1 to 5, each named another way; the second level leads to no
  // page of the document.
  ASSERT_NO_FATAL_FAILURE(open_document(6, {},
                                        {{1, "Names tree", 2, names_tree},
                                         {2, "Web page", 1, web_link},
                                         {1, "Dests dictionary", 4, dests_dictionary},
                                         {1, "Action", 3, go_to_action},
                                         {2, "Missing name", 6, missing_name},
                                         {1, "Page number", 5, page_number},
                                         {1, "Page object", 1, page_object}}));
  // This reads the summary first: the five top entries lead to pages 2, 4, 3, 5 and 1, which makes
  // 4 boundaries and 5 files. The second level is absent from the answer, since a web link and an
  // unknown name yield no page.
  pb::BookmarksRequest request;
  request.mutable_snapshot()->set_session_id(session_.session_id());
  request.mutable_snapshot()->set_artifact_revision_id(session_.artifact_revision_id());
  pb::DtoEditorBookmarkSummary summary;
  ASSERT_TRUE(call<pb::PageService>("GetBookmarks", context().get(), request, &summary).ok());
  EXPECT_EQ(test_support::json_of(summary),
            R"({"levels":{"items":[{"level":1,"boundaryCount":4,"outputCount":5}]}})");

  pb::EditorPageOutputRequestChoice command;
  command.mutable_case_5()->set_operation("split");
  command.mutable_case_5()->set_mode("bookmarks");
  command.mutable_case_5()->set_bookmark_level(1);
  pb::PageOutputReply reply;
  ASSERT_TRUE(output(command, reply).ok());
  std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges;
  for (const auto& item : reply.outputs()) ranges.emplace_back(item.start_page(), item.end_page());
  // Page 6 has no bookmark that reaches it, so it joins the last file and the final range is 5 to
  // 6.
  EXPECT_EQ(ranges, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{
                        {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 6}}));
}

// The pages the top-level entries of a manual's outline lead to, read independently of the
// engine: the names the entries go to as qpdf reads them, and the pages of those names as
// poppler's pdfinfo lists them.
std::set<std::uint32_t> top_level_pages(const std::filesystem::path& manual,
                                        const std::filesystem::path& folder) {
  const auto listed = folder / "dests.txt";
  // Without a list from pdfinfo the set stays empty, and the caller's check for at least three
  // pages turns that into a failure.
  if (!standin_test::run_tool("/usr/bin/pdfinfo", {"-dests", manual.string()}, listed)) return {};
  // A line of the list: the page, the destination's view, and its name in quotes.
  std::map<std::string, std::uint32_t> named;
  std::istringstream lines(standin_test::file_text(listed));
  for (std::string line; std::getline(lines, line);) {
    const auto open = line.find('"');
    std::uint32_t page = 0;
    // Lines without a quoted name or without a page number at the start, such as a heading, are
    // passed over.
    if (open == std::string::npos || std::sscanf(line.c_str(), " %u", &page) != 1) continue;
    // The name runs from the first quote to the last one on the line, so a quote inside the name
    // does not cut it short. If a name is listed twice, the first page is kept.
    named.emplace(line.substr(open + 1, line.rfind('"') - open - 1), page);
  }
  QPDF pdf;
  pdf.processFile(manual.string().c_str());
  std::set<std::uint32_t> pages;
  for (auto& entry : QPDFOutlineDocumentHelper(pdf).getTopLevelOutlines()) {
    auto item = entry.getObjectHandle();
    // An entry holds its destination either directly or inside a go-to action, where it is the
    // action's /D.
    auto name = item.hasKey("/Dest") ? item.getKey("/Dest") : item.getKey("/A").getKey("/D");
    // Only destinations given as strings are looked up. An entry with an explicit page array, or
    // with a name the list lacks, adds nothing to the set.
    if (name.isString() && named.contains(name.getUTF8Value())) {
      pages.insert(named.at(name.getUTF8Value()));
    }
  }
  return pages;
}

TEST_F(StandInPages, ManualsWhoseOutlineGoesThroughNamedDestinationsSplitAtTheirParts) {
  // Both outlines name their pages through the names tree (hyperref's and DocBook's way).
  const std::filesystem::path manuals[] = {
      standin_test::kGnuplotManual, "/usr/share/doc/shared-mime-info/shared-mime-info-spec.pdf"};
  // One engine serves both manuals, so the test starts it directly and opens the sessions itself
  // instead of calling open_document.
  ASSERT_NO_FATAL_FAILURE(start_engine());
  for (const auto& manual : manuals) {
    SCOPED_TRACE(manual.string());
    std::set<std::uint32_t> expected = top_level_pages(manual, dir_.path());
    // This guards the comparison below: with an empty or tiny set of expected pages, a split that
    // did almost nothing could pass.
    ASSERT_GE(expected.size(), 3u);
    // The first file starts at page 1 whether or not a bookmark leads there.
    expected.insert(1);
    pb::OpenSessionRequest open;
    open.set_request_id("open-" + manual.filename().string());
    open.set_authorized_pdf_path(manual.string());
    // The new session replaces the one in session_, so the output() call below works on this
    // manual. The longer deadline leaves time to read a whole manual.
    ASSERT_TRUE(call<pb::SessionService>("OpenSession", context(30s).get(), open, &session_).ok());
    pb::EditorPageOutputRequestChoice command;
    command.mutable_case_5()->set_operation("split");
    command.mutable_case_5()->set_mode("bookmarks");
    command.mutable_case_5()->set_bookmark_level(1);
    pb::PageOutputReply reply;
    auto status = output(command, reply, "split-" + manual.filename().string());
    ASSERT_TRUE(status.ok()) << status.error_message();
    std::set<std::uint32_t> starts;
    for (const auto& item : reply.outputs()) starts.insert(item.start_page());
    // Comparing the starts checks the cuts themselves; the last file's end below then shows that
    // the pages after the final bookmark are not dropped.
    EXPECT_EQ(starts, expected);
    EXPECT_EQ(reply.outputs(reply.outputs_size() - 1).end_page(), session_.page_count());
  }
}

TEST_F(StandInPages, MergeStagesRealFilesAndPreparesOneMergedOutput) {
  ASSERT_NO_FATAL_FAILURE(open_document(2));
  const auto a = write_file("a.pdf", test_pdf::make_test_pdf(3, {.numbered_widths = true}));
  const auto b = write_file("b.pdf", test_pdf::make_test_pdf(4, {.numbered_widths = true}));

  pb::DtoEditorMergeImportResult imported;
  // The second a in the same call is already a duplicate, so two files are staged and one name is
  // reported as skipped.
  ASSERT_TRUE(import("import-1", {a, b, a}, false, imported).ok());
  EXPECT_TRUE(bridges<ours::DtoEditorMergeImportResult>("DtoEditorMergeImportResult", imported));
  ASSERT_EQ(imported.sources().items_size(), 2);
  // This is a reference into `imported`, so it has to be read before the next import writes its
  // answer into the same message.
  const auto& first = imported.sources().items(0);
  EXPECT_EQ(first.source_id(), "merge-source-1");
  EXPECT_EQ(first.name(), "a.pdf");
  EXPECT_EQ(first.page_count(), 3u);
  EXPECT_EQ(first.file_size(), std::filesystem::file_size(a));
  EXPECT_EQ(imported.sources().items(1).page_count(), 4u);
  ASSERT_EQ(imported.skipped_duplicates().items_size(), 1);
  EXPECT_EQ(imported.skipped_duplicates().items(0), "a.pdf");

  // The reply lists what this call added and not all that is staged: b is there already, so no
  // source comes back and one duplicate does.
  ASSERT_TRUE(import("import-2", {b}, false, imported).ok());
  EXPECT_EQ(imported.sources().items_size(), 0);
  EXPECT_EQ(imported.skipped_duplicates().items_size(), 1);
  ASSERT_TRUE(import("import-3", {b}, true, imported).ok());
  ASSERT_EQ(imported.sources().items_size(), 1) << "a reset drops what was staged";
  // After the reset b counts as a new file. Ids 1 and 2 are not handed out again, so it becomes
  // merge-source-3.
  EXPECT_EQ(imported.sources().items(0).source_id(), "merge-source-3");

  pb::MergeRemoveRequest remove;
  *remove.mutable_context() = operation("remove-1");
  remove.set_source_id("merge-source-1");
  pb::MergeRemoveReply removed;
  // merge-source-1 went with the reset, so its id must no longer be found, even though file a
  // itself still exists.
  EXPECT_EQ(
      reason_of(call<pb::PageService>("RemoveMergeSource", context().get(), remove, &removed)),
      "editor_merge_source_not_found");
  ASSERT_TRUE(import("import-4", {a}, false, imported).ok());
  // The id is copied out, because `imported` is reused by the refused imports further down while
  // a_id is still needed.
  const std::string a_id = imported.sources().items(0).source_id();

  // Whole sources, single pages and pages per source; "current" is the session's document.
  pb::MergeOutputRequest whole;
  // Taking whole sources adds up their pages: 2 of the session's document and 4 of b make 6.
  for (const char* id : {"current", "merge-source-3"}) {
    whole.mutable_source_ids()->add_source_ids(id);
  }
  pb::MergeOutputRequest singles;
  // Pages are taken one by one in this order, and page 3 of a may appear twice, so the merged file
  // has 3 pages.
  for (auto [id, page] : {std::pair{a_id, 3u}, {std::string("current"), 1u}, {a_id, 3u}}) {
    auto& item = *singles.mutable_pages()->add_pages();
    item.set_source_id(id);
    item.set_page(page);
  }
  pb::MergeOutputRequest per_source;
  auto& from_b = *per_source.mutable_sources()->add_sources();
  from_b.set_source_id("merge-source-3");
  from_b.add_pages(4);
  from_b.add_pages(2);
  // The table holds references to the three selections, so these have to outlive the loop. merge()
  // copies each one before it adds a context.
  const struct {
    const char* name;
    const pb::MergeOutputRequest& selection;
    std::uint32_t page_count;
  } merges[] = {{"whole sources", whole, 6},
                {"single pages", singles, 3},
                {"pages per source", per_source, 2}};
  for (const auto& c : merges) {
    SCOPED_TRACE(c.name);
    pb::PageOutputReply reply;
    ASSERT_TRUE(merge(c.selection, reply, std::string("merge-") + c.name).ok());
    EXPECT_TRUE(bridges<ours::PageOutputReply>("PageOutputReply", reply));
    EXPECT_EQ(reply.operation(), "merge");
    ASSERT_EQ(reply.outputs_size(), 1);
    EXPECT_EQ(reply.outputs(0).page_count(), c.page_count);
    // The range counts the pages of the merged file, not those of the sources: pages 4 and 2 of b
    // come back as 1 to 2.
    EXPECT_EQ(reply.outputs(0).start_page(), 1u);
    EXPECT_EQ(reply.outputs(0).end_page(), c.page_count);
  }

  // The message is reused with a new request id. Under remove-1 the engine would see a repeated id
  // with different content.
  remove.mutable_context()->set_request_id("remove-2");
  remove.set_source_id("merge-source-3");
  ASSERT_TRUE(call<pb::PageService>("RemoveMergeSource", context().get(), remove, &removed).ok());
  EXPECT_EQ(removed.status(), "removed");
  EXPECT_TRUE(bridges<ours::MergeRemoveReply>("MergeRemoveReply", removed));

  // The call log holds each request as protobuf JSON, the selection's branch included.
  std::vector<nlohmann::json> merge_requests;
  // The log covers the whole test, so it is filtered by method. It is read here, before the
  // refused merges below are sent, when exactly the three merges above have been made.
  for (const auto& line : logged_calls()) {
    if (line["method"] == "/kelvor.sidecar.v2.PageService/PrepareMerge") {
      merge_requests.push_back(line["request"]);
    }
  }
  ASSERT_EQ(merge_requests.size(), 3u);
  EXPECT_EQ(merge_requests[0]["sourceIds"]["sourceIds"],
            nlohmann::json::array({"current", "merge-source-3"}));
  EXPECT_EQ(merge_requests[0]["context"]["requestId"], "merge-whole sources");
  EXPECT_EQ(merge_requests[2]["sources"]["sources"][0]["pages"], nlohmann::json::array({4, 2}));

  const auto text = write_file("text.pdf", "not a PDF at all");
  pb::MergeOutputRequest unknown;
  // This source was removed a few lines above, so its id was once valid and has to be refused now.
  unknown.mutable_source_ids()->add_source_ids("merge-source-3");
  pb::MergeOutputRequest past_end;
  auto& page = *past_end.mutable_pages()->add_pages();
  page.set_source_id(a_id);
  // File a has 3 pages, which makes 4 the first number past its end.
  page.set_page(4);
  pb::MergeOutputRequest nothing;
  // Calling the accessor without adding an id selects this branch with an empty list. Without the
  // call the request would have no selection at all, which is a different case.
  nothing.mutable_source_ids();
  // Each case is stored as a function and runs only in the loop below, inside its own trace. The
  // lambdas capture by reference, so the messages above have to stay unchanged until then.
  const struct {
    const char* name;
    std::function<grpc::Status()> call;
    std::string reason;
  } refused[] = {
      {"a relative path", [&] { return import("bad-1", {"a.pdf"}, false, imported); },
       "editor_path_invalid"},
      {"a missing file",
       [&] { return import("bad-2", {(dir_.path() / "none.pdf").string()}, false, imported); },
       "editor_file_unreadable"},
      {"a file that is no PDF", [&] { return import("bad-3", {text}, false, imported); },
       "editor_document_unreadable"},
      {"a removed source",
       [&] {
         pb::PageOutputReply reply;
         return merge(unknown, reply, "bad-4");
       },
       "editor_merge_source_not_found"},
      {"a page past the source's end",
       [&] {
         pb::PageOutputReply reply;
         return merge(past_end, reply, "bad-5");
       },
       "editor_page_out_of_range"},
      {"an empty selection",
       [&] {
         pb::PageOutputReply reply;
         return merge(nothing, reply, "bad-6");
       },
       "editor_request_invalid"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(reason_of(c.call()), c.reason);
  }
}

// A merge thumbnail is the page drawn: a PNG whose longer side is 240 pixels and whose shape is
// the page's (the test pages are 100 points wide per page number, 300 high).
TEST_F(StandInPages, MergeThumbnailsAreThePagesDrawn) {
  ASSERT_NO_FATAL_FAILURE(open_document(2));
  const auto a = write_file("a.pdf", test_pdf::make_test_pdf(4, {.numbered_widths = true}));
  pb::DtoEditorMergeImportResult imported;
  ASSERT_TRUE(import("import-1", {a}, false, imported).ok());
  const std::string source_id = imported.sources().items(0).source_id();

  // The PNG's width and height from its header, or {0, 0} when the stream fails.
  auto thumbnail = [&](const std::string& id, std::uint32_t page) {
    pb::ResourceRequest request;
    request.mutable_snapshot()->set_session_id(session_.session_id());
    request.mutable_snapshot()->set_artifact_revision_id(session_.artifact_revision_id());
    request.mutable_merge_thumbnail()->set_source_id(id);
    request.mutable_merge_thumbnail()->set_page_number(page);
    // The context has to live as long as the reader that uses it, so it is kept in a variable.
    // That variable hides the fixture's call() inside this lambda.
    auto call = context();
    auto reader =
        stream<pb::ResourceService, pb::ResourceChunk>("ReadResource", call.get(), request);
    std::string png;
    pb::ResourceChunk chunk;
    while (reader->Read(&chunk)) {
      if (chunk.has_data()) png += chunk.data().content();
    }
    // The two numbers end at byte 24: 8 bytes of signature, 4 of chunk length and 4 of chunk type,
    // then 4 each for width and height. The letters PNG start at index 1 because the signature
    // opens with a byte that is no letter.
    if (!reader->Finish().ok() || png.size() < 24 || png.compare(1, 3, "PNG") != 0)
      return std::pair{0u, 0u};
    // PNG stores numbers with the highest byte first, so the bytes 0, 0, 0, 240 read as 240. The
    // cast to unsigned char comes first because a plain char of 128 or more may be negative and
    // would fill the upper bits.
    auto number = [&](std::size_t at) {
      return static_cast<unsigned>(static_cast<unsigned char>(png[at])) << 24 |
             static_cast<unsigned>(static_cast<unsigned char>(png[at + 1])) << 16 |
             static_cast<unsigned>(static_cast<unsigned char>(png[at + 2])) << 8 |
             static_cast<unsigned>(static_cast<unsigned char>(png[at + 3]));
    };
    return std::pair{number(16), number(20)};
  };
  // The longer side is scaled to 240: here the height, by 240 / 300 = 0.8, so a width of 100
  // becomes 80.
  EXPECT_EQ(thumbnail("current", 1), std::pair(80u, 240u)) << "100 x 300 points";
  EXPECT_EQ(thumbnail(source_id, 2), std::pair(160u, 240u)) << "200 x 300 points";
  // This page is wider than high, so the width sets the scale: 240 / 400 = 0.6, and the height of
  // 300 becomes 180.
  EXPECT_EQ(thumbnail(source_id, 4), std::pair(240u, 180u)) << "400 x 300 points";
  EXPECT_EQ(thumbnail(source_id, 5), std::pair(0u, 0u)) << "past the source's last page";
}

TEST_F(StandInPages, ARepeatedRequestIdIsAnsweredFromTheFirstOperation) {
  ASSERT_NO_FATAL_FAILURE(open_document(2));
  pb::DtoEditorTextPreviewResult first;
  pb::DtoEditorTextPreviewResult again;
  ASSERT_TRUE(preview(rotate("rotate-1", {1}), first).ok());
  ASSERT_TRUE(preview(rotate("rotate-1", {1}), again).ok());
  EXPECT_EQ(again.preview_id(), first.preview_id()) << "no second candidate";
  // The id alone does not make a repeat. The content has to match too, and asking for page 2 under
  // the id used for page 1 is refused.
  EXPECT_EQ(reason_of(preview(rotate("rotate-1", {2}), again)), "editor_request_id_reused");

  // The request is built once and sent twice. It still names revision-1-1 the second time, yet it
  // succeeds, because the stored answer comes before any check of the revision.
  auto request = commit_request("commit-1", first.preview_id());
  pb::DtoEditorPageCommitResult committed;
  pb::DtoEditorPageCommitResult repeated;
  ASSERT_TRUE(commit(request, committed).ok());
  ASSERT_TRUE(commit(request, repeated).ok());
  EXPECT_EQ(repeated.artifact_revision_id(), committed.artifact_revision_id());
  refresh();
  EXPECT_EQ(session_.model_revision(), 2u) << "committed once";

  // The same request id under another method is another operation.
  pb::DtoEditorTextPreviewResult other;
  // commit-1 was used for a commit, and here it names a preview. It makes a new candidate, so
  // request ids are kept per method.
  ASSERT_TRUE(preview(rotate("commit-1", {2}), other).ok());
  EXPECT_NE(other.preview_id(), first.preview_id());
}

TEST_F(StandInPages, LostRepliesLeaveReceiptsAndTheResendGetsTheAnswer) {
  // Each scripted rule covers the first call of its method, so the resend runs normally. The
  // preview also takes 1500 ms to carry out, which leaves time to look at it while it is running.
  ASSERT_NO_FATAL_FAILURE(open_document(2, R"({"methods": {
      "/kelvor.sidecar.v2.PageService/Commit": [{"calls": 1, "loseReply": "unavailable"}],
      "/kelvor.sidecar.v2.PageService/Preview": [
          {"calls": 1, "performMs": 1500, "loseReply": "internal"}],
      "/kelvor.sidecar.v2.PageService/RestoreHistory": [{"calls": 1, "loseReply": "unknown",
          "status": {"code": 9, "message": "refused",
                     "errorDetail": {"reasonCode": "editor_history_busy"}}}]}})"));

  // Lost while the operation still runs: the receipt says running, the resend waits for it.
  auto preview_request = rotate("rotate-1", {2});
  pb::DtoEditorTextPreviewResult previewed;
  auto sent = std::chrono::steady_clock::now();
  EXPECT_EQ(preview(preview_request, previewed).error_code(), grpc::StatusCode::INTERNAL);
  // The limit lies below the 1500 ms of work, so a reply in time proves that the call did not wait
  // for the operation. The receipt below has to be asked for before that work ends.
  EXPECT_LT(std::chrono::steady_clock::now() - sent, 1000ms) << "the reply is lost at once";
  EXPECT_EQ(receipt("rotate-1", "PageService.Preview").state(), pb::OPERATION_RUNNING);
  // The same message is sent again and waits for the operation already under way. The id preview-1
  // shows that no second candidate was started.
  ASSERT_TRUE(preview(preview_request, previewed).ok());
  EXPECT_EQ(previewed.preview_id(), "preview-1");
  // With an empty method the receipt is found by its request id within the session.
  EXPECT_EQ(receipt("rotate-1", "").state(), pb::OPERATION_COMPLETED);

  // Lost once carried out: the receipt names the revision, the resend gets the same result.
  auto commit_request_1 = commit_request("commit-1", "preview-1");
  pb::DtoEditorPageCommitResult committed;
  auto status = commit(commit_request_1, committed);
  EXPECT_EQ(status.error_code(), grpc::StatusCode::UNAVAILABLE);
  // A lost reply looks like a broken connection and not like a refusal: it has a status code but
  // no detail, so the caller has to ask for the receipt to learn what happened.
  EXPECT_TRUE(status.error_details().empty());
  auto looked_up = receipt("commit-1", "PageService.Commit");
  EXPECT_EQ(looked_up.state(), pb::OPERATION_COMPLETED);
  EXPECT_EQ(looked_up.artifact_revision_id(), "revision-1-2");
  // The document is already at revision-1-2 while the request names revision-1-1. The resend
  // succeeds because it is answered from the finished operation and is not carried out again.
  ASSERT_TRUE(commit(commit_request_1, committed).ok());
  EXPECT_EQ(committed.artifact_revision_id(), "revision-1-2");
  refresh();
  EXPECT_EQ(session_.model_revision(), 2u) << "committed once";

  // A scripted failure is the operation's own: its receipt carries the scripted detail.
  pb::DtoEditorPageHistoryResult restored;
  // The call ends with the code of the lost reply, UNKNOWN. The scripted status 9 is the
  // operation's own result and shows only in the receipt.
  EXPECT_EQ(history("undo-1", "undo", restored).error_code(), grpc::StatusCode::UNKNOWN);
  auto failed = receipt("undo-1", "PageService.RestoreHistory");
  EXPECT_EQ(failed.state(), pb::OPERATION_FAILED);
  EXPECT_EQ(failed.error().reason_code(), "editor_history_busy");
  // history() refreshes only after a success, so the summary has to be fetched here; otherwise the
  // check would compare the old one with itself.
  refresh();
  EXPECT_EQ(session_.artifact_revision_id(), "revision-1-2") << "nothing was undone";
}

}  // namespace
}  // namespace wendle::editor::sidecar
