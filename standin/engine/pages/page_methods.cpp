/*
 * Answers the page calls by joining the session, candidate and output stores with the page rules
 * and the PDF functions. An edit takes two calls: a preview checks the command, builds the edited
 * document and registers it as a candidate, and a commit later names that candidate by its preview
 * id. Undo and redo go straight to the session store. Outputs are built from a kept revision and
 * go to the output store, while the bookmark summary only reads. Refusals travel as unexpected
 * values, except in the bookmark summary, which returns a plain gRPC status.
 */
#include "standin/engine/pages/page_methods.hpp"

#include <algorithm>

#include "kelvor/sidecar/v2/pages.pb.h"
#include "standin/engine/calls/candidate_changes.hpp"
#include "standin/engine/pages/page_documents.hpp"
#include "standin/engine/pages/page_rules.hpp"
#include "standin/engine/protocol/error_status.hpp"
#include "standin/engine/protocol/protocol_services.hpp"
#include "standin/engine/sessions/revision_check.hpp"

namespace wendle::standin {
namespace {

namespace v2 = kelvor::sidecar::v2;

// The verification every candidate and output of the stand-in passes.
constexpr const char* kVerified = "pass";

ChangeOutcome<v2::DtoEditorTextPreviewResult> preview(const PageStores& stores,
                                                      const v2::PagePreviewRequest& request) {
  const auto& context = request.context();
  // The conflict check comes before the lookup, so a snapshot that is both outdated and no longer
  // kept is reported as a conflict rather than as a missing revision.
  if (auto conflict = revision_conflict(*stores.sessions, context)) {
    return std::unexpected(*conflict);
  }
  auto base = snapshot_revision(*stores.sessions, context);
  if (!base) return std::unexpected(base.error());
  // The command is checked against the page count alone, so a bad request is refused before the
  // document's bytes are copied and edited.
  auto edit = page_edit(request.command(), base->page_count, context.request_id());
  if (!edit) return std::unexpected(edit.error());
  auto made = edit_document(base->content, edit->picks, context.request_id());
  if (!made) return std::unexpected(made.error());

  // The first two fields go in empty, and the preview is answered from the candidate that add
  // returns, not from the one passed in. The session and revision ids record which revision the
  // edit was made from.
  Candidate candidate = stores.candidates->add(Candidate{{},
                                                         {},
                                                         context.snapshot().session_id(),
                                                         context.snapshot().artifact_revision_id(),
                                                         CandidateKind::page,
                                                         edit->action,
                                                         std::move(*made)});
  return preview_change(candidate);
}

ChangeOutcome<v2::DtoEditorPageCommitResult> commit(const PageStores& stores,
                                                    const v2::TextCommitRequest& request) {
  // No PDF work happens here: the edited document was already built by the preview, and the
  // preview id in the command finds it again.
  auto step = commit_named_candidate(*stores.sessions, *stores.candidates, request.context(),
                                     request.command().preview_id(), CandidateKind::page,
                                     "command.preview_id");
  if (!step) return std::unexpected(step.error());
  return commit_change<v2::DtoEditorPageCommitResult>(*step);
}

ChangeOutcome<v2::DtoEditorPageHistoryResult> restore_history(
    const PageStores& stores, const v2::PageHistoryRequest& request) {
  const auto& context = request.context();
  if (request.action() != "undo" && request.action() != "redo") {
    return std::unexpected(
        detailed_refusal(grpc::StatusCode::INVALID_ARGUMENT, "the action is neither undo nor redo",
                         "editor_request_invalid", context.request_id(), "action"));
  }
  // Anything but "undo" counts as redo here, which holds only because the check above has refused
  // all other words.
  auto direction = request.action() == "undo" ? HistoryDirection::undo : HistoryDirection::redo;
  auto step = stores.sessions->restore(context.snapshot().session_id(),
                                       context.snapshot().artifact_revision_id(), direction);
  // A conflict is told apart from the other step refusals because its answer carries the session's
  // current revision. Whatever other reason there is falls through to the next check and is
  // reported as a history without such a step.
  if (!step && step.error().reason == StepRefusal::Reason::revision_conflict) {
    return std::unexpected(revision_conflict_refusal(context, step.error().current_revision));
  }
  if (!step) {
    return std::unexpected(detailed_refusal(
        grpc::StatusCode::FAILED_PRECONDITION, "the history has no step to " + request.action(),
        "editor_history_unavailable", context.request_id(), "action"));
  }
  v2::DtoEditorPageHistoryResult reply;
  reply.set_can_undo(step->can_undo);
  reply.set_can_redo(step->can_redo);
  reply.set_artifact_revision_id(step->summary.artifact_revision_id());
  reply.set_model_revision(step->summary.model_revision());
  reply.set_file_size(step->summary.file_size());
  reply.set_page_count(step->summary.page_count());
  reply.set_restored_action(step->action);
  // The new revision id goes beside the reply as well as in it, since undo and redo change the
  // session's current revision. It is read from step, which moving the reply leaves untouched.
  return Change<v2::DtoEditorPageHistoryResult>{std::move(reply),
                                                step->summary.artifact_revision_id()};
}

ChangeOutcome<v2::PageOutputReply> prepare_output(const PageStores& stores,
                                                  const v2::PageOutputRequest& request) {
  const auto& context = request.context();
  // Unlike a preview, an output makes no conflict check: any revision that the session still keeps
  // can be its source, even when a newer one exists.
  auto source = snapshot_revision(*stores.sessions, context);
  if (!source) return std::unexpected(source.error());
  auto plan = output_plan(request.command(), source->page_count, source->content->size(),
                          outline_pages(document_bytes(*source->content)), context.request_id());
  if (!plan) return std::unexpected(plan.error());

  v2::PageOutputReply reply;
  reply.set_operation(plan->operation);
  reply.set_verification_status(kVerified);
  for (const auto& part : plan->parts) {
    std::vector<PagePick> picks;
    // The plan counts pages from 1 and the picks from 0, so page 5 becomes index 4. The leading 0
    // picks from the only document in the span below, and the last 0 leaves the page unturned.
    for (std::uint32_t page : part) picks.push_back({0, page - 1, 0});
    auto made = assemble_document(std::span(&source->content, 1), picks, context.request_id());
    if (!made) return std::unexpected(made.error());
    PreparedOutput output = stores.outputs->add(context.snapshot().session_id(),
                                                std::move(made->content), made->page_count);
    // An extract may list pages in any order, so the first and last items are not the bounds:
    // pages 7, 2 and 5 are shown as 2 to 7, with a page count of 3. Each part must hold at least
    // one page, because min and max need a non-empty range.
    add_output_item(reply, output, std::ranges::min(part), std::ranges::max(part));
  }
  return reply_only(std::move(reply));
}

grpc::Status bookmarks(const SessionStore& sessions, const v2::BookmarksRequest& request,
                       v2::DtoEditorBookmarkSummary& reply) {
  const auto& snapshot = request.snapshot();
  // The session is looked up first so that an unknown session and an unknown revision of a known
  // session get different error codes.
  if (!sessions.summary(snapshot.session_id())) {
    return refusal(grpc::StatusCode::NOT_FOUND, "no such session", "editor_session_not_found");
  }
  auto kept = sessions.kept(snapshot.session_id(), snapshot.artifact_revision_id());
  if (!kept) {
    return refusal(grpc::StatusCode::NOT_FOUND, "no such revision", "editor_revision_not_found", {},
                   "snapshot");
  }
  auto& levels = *reply.mutable_levels();
  const OutlinePages outline = outline_pages(document_bytes(*kept->content));
  for (std::uint32_t level = 1; level <= outline.size(); ++level) {
    // A split by bookmark level takes its starts from the same function, so the counts shown here
    // match the split it would make. Bookmarks on pages 4 and 9 give the starts 1, 4 and 9: two
    // boundaries and three outputs.
    auto starts = bookmark_starts(outline, level);
    // A level whose bookmarks split nothing is no level to split at.
    if (starts.empty()) continue;
    auto& item = *levels.add_items();
    item.set_level(level);
    // Splitting at a level cuts before every bookmark but the first.
    item.set_boundary_count(static_cast<std::uint32_t>(starts.size()) - 1);
    item.set_output_count(static_cast<std::uint32_t>(starts.size()));
  }
  return grpc::Status::OK;
}

}  // namespace

std::expected<KeptRevision, DetailedRefusal> snapshot_revision(
    const SessionStore& sessions, const v2::OperationContext& context) {
  auto kept =
      sessions.kept(context.snapshot().session_id(), context.snapshot().artifact_revision_id());
  if (!kept) {
    return std::unexpected(detailed_refusal(grpc::StatusCode::NOT_FOUND, "no such revision",
                                            "editor_revision_not_found", context.request_id(),
                                            "context.snapshot"));
  }
  return *kept;
}

void add_output_item(v2::PageOutputReply& reply, const PreparedOutput& output,
                     std::uint32_t start_page, std::uint32_t end_page) {
  auto& item = *reply.add_outputs();
  item.set_output_id(output.output_id);
  item.set_start_page(start_page);
  item.set_end_page(end_page);
  item.set_page_count(output.page_count);
  item.set_file_size(output.content->size());
}

// The handlers capture the stores by value, so their shared pointers keep the stores alive for as
// long as the table holds the handlers. Capturing the `pages` reference instead would leave it
// dangling once the caller's struct is gone.
void add_page_methods(MethodTable& table, const ChangingStores& changing, const PageStores& pages) {
  add_changing_method<services::PageService, v2::PagePreviewRequest,
                      v2::DtoEditorTextPreviewResult>(
      table, "Preview", changing,
      [pages](const v2::PagePreviewRequest& request) { return preview(pages, request); });
  add_changing_method<services::PageService, v2::TextCommitRequest, v2::DtoEditorPageCommitResult>(
      table, "Commit", changing,
      [pages](const v2::TextCommitRequest& request) { return commit(pages, request); });
  add_changing_method<services::PageService, v2::PageHistoryRequest,
                      v2::DtoEditorPageHistoryResult>(
      table, "RestoreHistory", changing,
      [pages](const v2::PageHistoryRequest& request) { return restore_history(pages, request); });
  add_changing_method<services::PageService, v2::PageOutputRequest, v2::PageOutputReply>(
      table, "PrepareOutput", changing,
      [pages](const v2::PageOutputRequest& request) { return prepare_output(pages, request); });
  // This handler needs only the sessions, and its request names a snapshot directly, so it is
  // registered without the changing-call wrapper and fills the reply in place.
  table.emplace(path_of<services::PageService>("GetBookmarks"),
                typed_method<v2::BookmarksRequest, v2::DtoEditorBookmarkSummary>(
                    [sessions = pages.sessions](const v2::BookmarksRequest& request,
                                                v2::DtoEditorBookmarkSummary& reply) {
                      return bookmarks(*sessions, request, reply);
                    }));
}

}  // namespace wendle::standin
