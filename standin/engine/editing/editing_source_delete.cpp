/*
 * Deletes a source in two steps tied together by a ticket. Preparing finds the source on the
 * current revision, stores its place in a ticket and answers with an excerpt to show the user; it
 * makes no revision. Committing finds that ticket again, checks the confirmation and the revision,
 * adds a revision to the session and only then uses the ticket up. Both steps must share one
 * ticket store and one session store, which the registration sees to.
 */
#include "standin/engine/editing/editing_source_delete.hpp"

#include "base/utf8.hpp"
#include "kelvor/sidecar/v2/editing.pb.h"
#include "standin/engine/pages/page_methods.hpp"
#include "standin/engine/protocol/protocol_services.hpp"
#include "standin/engine/reading/editing_source_lookup.hpp"
#include "standin/engine/sessions/revision_check.hpp"

namespace wendle::standin {
namespace {

namespace v2 = kelvor::sidecar::v2;

// Copied into both registered lambdas; the copies point to the same stores, so a ticket issued by
// prepare can be found by commit.
struct DeleteStores {
  std::shared_ptr<SessionStore> sessions;
  std::shared_ptr<DeleteTicketStore> tickets;
};

ChangeOutcome<v2::DtoSourceDeletePreparation> prepare(
    const DeleteStores& stores, const v2::SourceDeletePrepareRequest& request) {
  const auto& context = request.context();
  // The conflict is tested before the source is looked up, so a caller on an old revision is told
  // so and not that the source is missing.
  if (auto conflict = revision_conflict(*stores.sessions, context)) {
    return std::unexpected(*conflict);
  }
  auto current = snapshot_revision(*stores.sessions, context);
  if (!current) return std::unexpected(current.error());
  const std::string& revision_id = context.snapshot().artifact_revision_id();
  auto source = find_requested_source(*current, SourceQuery{request.page(),
                                                            request.source_id(),
                                                            request.source_revision(),
                                                            context.snapshot().session_id(),
                                                            revision_id,
                                                            context.request_id(),
                                                            {}});
  if (!source) return std::unexpected(source.error());

  // The ticket records the session and revision it was made on, and commit works from these. The
  // expiry is on the steady clock, so setting the system's time doesn't shorten or extend it.
  auto ticket = stores.tickets->issue(
      DeleteTicket{context.snapshot().session_id(), revision_id, request.page(), source->source_id,
                   std::chrono::steady_clock::now() + kDeleteTicketLifetime});
  if (!ticket) {
    return std::unexpected(
        detailed_refusal(grpc::StatusCode::UNAVAILABLE, "no confirmation ticket can be made",
                         "editor_confirmation_unavailable", context.request_id()));
  }
  // Source bytes need not be UTF-8; what is shown is.
  const std::string text = base::lossy_utf8(source->text);
  // The excerpt is cut by characters, so it doesn't end in the middle of a UTF-8 sequence. The
  // length in the reply counts the whole text, not the excerpt.
  const std::string shown = leading_characters(text, kExcerptCharacters);
  v2::DtoSourceDeletePreparation reply;
  reply.set_confirmation_id(*ticket);
  reply.set_expires_in_seconds(static_cast<std::uint32_t>(kDeleteTicketLifetime.count()));
  reply.set_artifact_revision_id(revision_id);
  reply.set_model_revision(
      stores.sessions->summary(context.snapshot().session_id())->model_revision());
  reply.set_source_id(source->source_id);
  reply.set_text_preview(shown);
  reply.set_text_length(character_count(text));
  // The excerpt is the start of the same converted text, so being shorter in bytes means that
  // something was cut off.
  reply.set_text_truncated(shown.size() < text.size());
  reply.set_known_invocation_count(1);
  reply.set_impact_complete(true);
  reply.mutable_warnings();
  return reply_only(std::move(reply));
}

// Only an expired ticket gets its own answer; any other problem is reported as not found.
DetailedRefusal ticket_refusal(const v2::OperationContext& context, TicketProblem problem) {
  if (problem == TicketProblem::expired) {
    return detailed_refusal(grpc::StatusCode::FAILED_PRECONDITION,
                            "the confirmation has expired; prepare the deletion again",
                            "editor_confirmation_expired", context.request_id(), "confirmation_id");
  }
  return detailed_refusal(grpc::StatusCode::NOT_FOUND, "no such confirmation",
                          "editor_confirmation_not_found", context.request_id(), "confirmation_id");
}

// The checks run in a fixed order: ticket, confirmation, revision. A request that fails several is
// told of the first. Each refusal returns before the ticket is redeemed, so a caller who forgot
// the confirmation can send the same ticket again while it lasts.
ChangeOutcome<v2::DtoSourceDeleteCommit> commit(const DeleteStores& stores,
                                                const v2::SourceDeleteCommitRequest& request) {
  const auto& context = request.context();
  auto ticket = stores.tickets->find(context.snapshot().session_id(), request.confirmation_id());
  if (!ticket) return std::unexpected(ticket_refusal(context, ticket.error()));
  if (!request.confirmed()) {
    return std::unexpected(detailed_refusal(
        grpc::StatusCode::FAILED_PRECONDITION, "the deletion needs the user's confirmation",
        "editor_confirmation_required", context.request_id(), "confirmed"));
  }
  if (auto conflict = revision_conflict(*stores.sessions, context)) {
    return std::unexpected(*conflict);
  }
  auto prepared = stores.sessions->kept(ticket->session_id, ticket->revision_id);
  // The base is the ticket's revision, not the one the request names. A ticket prepared on an
  // earlier revision can come with a request that names the current one and passes the check
  // above; the store then refuses the commit and reports the revision that is current.
  auto step = stores.sessions->commit_revision(
      ticket->session_id, ticket->revision_id,
      KeptRevision{appended_content(prepared->content, "% kelvor stand-in source deletion\n"),
                   prepared->page_count},
      "delete");
  if (!step) {
    return std::unexpected(revision_conflict_refusal(context, step.error().current_revision));
  }
  // Redeemed only once the revision exists, so a refused commit doesn't cost the user the ticket,
  // and a successful one can't be repeated with it.
  stores.tickets->redeem(request.confirmation_id());
  v2::DtoSourceDeleteCommit reply;
  reply.set_can_undo(step->can_undo);
  reply.set_can_redo(step->can_redo);
  reply.set_artifact_revision_id(step->summary.artifact_revision_id());
  reply.set_model_revision(step->summary.model_revision());
  reply.set_file_size(step->summary.file_size());
  reply.set_recovery_required(false);
  // Unlike the preparation, which returns a reply only, this outcome also carries the id of the
  // revision it made.
  return Change<v2::DtoSourceDeleteCommit>{std::move(reply), step->summary.artifact_revision_id()};
}

}  // namespace

void add_editing_source_delete(MethodTable& table, const ChangingStores& changing,
                               std::shared_ptr<SessionStore> sessions,
                               std::shared_ptr<DeleteTicketStore> tickets) {
  const DeleteStores stores{std::move(sessions), std::move(tickets)};
  add_changing_method<services::EditingService, v2::SourceDeletePrepareRequest,
                      v2::DtoSourceDeletePreparation>(
      table, "PrepareSourceDelete", changing,
      [stores](const v2::SourceDeletePrepareRequest& request) { return prepare(stores, request); });
  add_changing_method<services::EditingService, v2::SourceDeleteCommitRequest,
                      v2::DtoSourceDeleteCommit>(
      table, "CommitSourceDelete", changing,
      [stores](const v2::SourceDeleteCommitRequest& request) { return commit(stores, request); });
}

}  // namespace wendle::standin
