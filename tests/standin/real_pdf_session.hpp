// The calls the tests of real PDFs make of the stand-in engine as the front end makes them: open
// a file, read a page's model, preview a text update (a text a little longer than its room
// narrowed to fit it, as the front end asks), commit it and save the document.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "kelvor/sidecar/v2/editing.grpc.pb.h"
#include "kelvor/sidecar/v2/reading.grpc.pb.h"
#include "kelvor/sidecar/v2/sessions.grpc.pb.h"
#include "tests/standin/standin_test_client.hpp"

namespace wendle::editor::sidecar::test_support {

class RealPdfSessionTest : public StandInClientTest {
 protected:
  using SessionSummary = kelvor::sidecar::v2::SessionSummary;

  void SetUp() override { start_engine(); }

  // `deadline`: a long document takes longer to open.
  grpc::Status open(const std::filesystem::path& path, SessionSummary& session,
                    std::chrono::seconds deadline = std::chrono::seconds(30)) {
    kelvor::sidecar::v2::OpenSessionRequest request;
    request.set_request_id("open-" + std::to_string(std::hash<std::string>()(path.string())));
    request.set_authorized_pdf_path(path.string());
    return call<kelvor::sidecar::v2::SessionService>("OpenSession", context(deadline).get(),
                                                     request, &session);
  }

  static kelvor::sidecar::v2::SnapshotRef snapshot_of(const SessionSummary& session) {
    kelvor::sidecar::v2::SnapshotRef snapshot;
    snapshot.set_session_id(session.session_id());
    snapshot.set_artifact_revision_id(session.artifact_revision_id());
    return snapshot;
  }

  kelvor::sidecar::v2::DtoEditorPagePayload page(const SessionSummary& session,
                                                 std::uint32_t number) {
    kelvor::sidecar::v2::PageRequest request;
    *request.mutable_snapshot() = snapshot_of(session);
    request.set_page(number);
    kelvor::sidecar::v2::DtoEditorPageResult result;
    auto status =
        call<kelvor::sidecar::v2::ReadingService>("GetPage", context().get(), request, &result);
    EXPECT_TRUE(status.ok()) << status.error_message();
    return result.page();
  }

  // `font` is the font asset the update names; none when empty.
  grpc::Status preview(const SessionSummary& session, std::uint32_t number,
                       const std::string& unit_id, const std::string& text,
                       kelvor::sidecar::v2::DtoEditorTextPreviewResult& out,
                       const std::string& font = {}) {
    kelvor::sidecar::v2::TextPreviewRequest request;
    request.mutable_context()->set_request_id("preview-" + unit_id + text);
    *request.mutable_context()->mutable_snapshot() = snapshot_of(session);
    auto& update = *request.mutable_command()->mutable_operations()->add_items()->mutable_case_14();
    update.set_operation("update");
    update.set_target_unit_id(unit_id);
    update.set_text(text);
    update.set_page(number);
    if (!font.empty()) update.set_font_asset_id(font);
    update.set_overflow("shrink_to_fit");
    return call<kelvor::sidecar::v2::EditingService>(
        "Preview", context(std::chrono::seconds(30)).get(), request, &out);
  }

  // Commits the preview; the session moves to the new revision.
  void commit(SessionSummary& session, const std::string& preview_id) {
    kelvor::sidecar::v2::TextCommitRequest request;
    request.mutable_context()->set_request_id("commit-" + preview_id);
    *request.mutable_context()->mutable_snapshot() = snapshot_of(session);
    request.mutable_command()->set_preview_id(preview_id);
    kelvor::sidecar::v2::DtoEditorTextCommitResult result;
    auto status =
        call<kelvor::sidecar::v2::EditingService>("Commit", context().get(), request, &result);
    ASSERT_TRUE(status.ok()) << status.error_message();
    session.set_artifact_revision_id(result.artifact_revision_id());
  }

  // The document as it now stands, written to `name` in the test's folder.
  std::filesystem::path saved(const SessionSummary& session, const std::string& name) {
    const auto path = dir_.path() / name;
    std::ofstream(path, std::ios::binary) << read_artifact(session);
    return path;
  }
};

}  // namespace wendle::editor::sidecar::test_support
