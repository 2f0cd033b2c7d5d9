/*
 * Serves the watermark calls and builds the analysis and similarity tasks over a WatermarkState
 * reached through the store's `locked`. Records refer to each other by id: drafts, seeds, searches
 * and selections name an analysis, and that analysis ties them to a session. An analysis comes
 * first; from it a client goes on to seeds and searches, or to a selection, a removal preview and
 * its commit. Presented revision numbers must equal the recorded ones, so a client working from
 * old state is refused. Document bytes are searched and rewritten outside the lock.
 */
#include "standin/engine/watermarks/watermark_methods.hpp"

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/sha256.hpp"
#include "kelvor/sidecar/v2/watermarks.pb.h"
#include "standin/engine/calls/candidate_changes.hpp"
#include "standin/engine/pages/page_methods.hpp"
#include "standin/engine/protocol/detailed_refusal.hpp"
#include "standin/engine/protocol/protocol_services.hpp"
#include "standin/engine/sessions/revision_check.hpp"
#include "standin/engine/watermarks/watermark_replies.hpp"

namespace wendle::standin {
namespace {

namespace v2 = kelvor::sidecar::v2;
using Watermarks = services::WatermarkService;

// What a handler gives back: a change built by `reply_only` or `commit_change`, or a
// DetailedRefusal wrapped in `std::unexpected`.
template <class Reply>
using Outcome = ChangeOutcome<Reply>;

// Used alike for an id that does not exist and for one whose analysis belongs to another session,
// so the caller cannot tell the two apart. `field` is the path of the request member at fault.
DetailedRefusal not_found(const v2::OperationContext& context, std::string field) {
  return detailed_refusal(grpc::StatusCode::NOT_FOUND, "no such watermark item",
                          "editor_resource_not_found", context.request_id(), std::move(field));
}

// For an id that was found but presented with another revision than the recorded one. The callers
// compare for equality, so a number that is too high is refused just like one that is too low.
DetailedRefusal stale(const v2::OperationContext& context, std::string field) {
  return detailed_refusal(grpc::StatusCode::FAILED_PRECONDITION, "the revision named is stale",
                          "editor_revision_conflict", context.request_id(), std::move(field));
}

// The analysis `id` of the context's session, or none.
WatermarkAnalysisRecord* analysis_of(WatermarkState& state, const v2::OperationContext& context,
                                     const std::string& id) {
  // The pointer returned leads into the map itself, so it may be used only while the lock is held;
  // callers keep it inside their `locked` callback and copy out what they need later.
  auto found = state.analyses.find(id);
  if (found == state.analyses.end() || found->second.session_id != context.snapshot().session_id())
    return nullptr;
  return &found->second;
}

// True for an empty list, since `all_of` has nothing to reject, and repeated ids pass too. Callers
// that need at least one id test for that themselves; `keeps` accepts none, which lets a client
// clear its managed set.
bool names_candidates(const WatermarkAnalysisRecord& analysis,
                      const google::protobuf::RepeatedPtrField<std::string>& ids) {
  return std::ranges::all_of(ids, [&](const std::string& id) {
    return std::ranges::find(analysis.candidates, id, &WatermarkCandidate::id) !=
           analysis.candidates.end();
  });
}

// Keeps the request's order and its duplicates; `selection_confirm` sorts and thins out the copy
// itself.
std::vector<std::string> ids_of(const google::protobuf::RepeatedPtrField<std::string>& ids) {
  return {ids.begin(), ids.end()};
}

// The analysis's candidates like the seed's: the same text, or for marks without text the same
// form (for drawn marks, the same drawing); the seed's own members are not repeated.
std::vector<std::string> similar_to(const WatermarkAnalysisRecord& analysis,
                                    const WatermarkSeedRecord& seed) {
  // Points into `analysis.candidates`, which must not grow or move while these pointers are in
  // use.
  std::vector<const WatermarkMark*> members;
  for (const auto& candidate : analysis.candidates) {
    if (std::ranges::find(seed.candidate_ids, candidate.id) != seed.candidate_ids.end())
      members.push_back(&candidate.mark);
  }
  std::vector<std::string> similar;
  for (const auto& candidate : analysis.candidates) {
    if (std::ranges::find(seed.candidate_ids, candidate.id) != seed.candidate_ids.end()) continue;
    // One matching seed member is enough. A member with the text "DRAFT" matches only a candidate
    // whose text is exactly "DRAFT", whatever its form. A member without text never matches a
    // candidate that has text; it compares forms, and for drawn marks the digests as well, because
    // two drawings share a form without looking the same.
    const bool alike = std::ranges::any_of(members, [&](const WatermarkMark* member) {
      if (!member->text.empty()) return member->text == candidate.mark.text;
      return candidate.mark.text.empty() && member->form == candidate.mark.form &&
             (member->form != MarkForm::drawn || member->digest == candidate.mark.digest);
    });
    if (alike) similar.push_back(candidate.id);
  }
  // In the analysis's candidate order, each id at most once however many seed members it
  // resembles; empty if nothing is alike.
  return similar;
}

// ---- The removal: a preview of the analysed revision without the selection's marks.

struct PreparedRemoval {
  // PrepareRemoval sends the reply as it is, while Remove takes the preview id and the reply's
  // token straight on to `commit_removal`.
  v2::DtoWatermarkRemoval reply;
  std::string preview_id;
};

// Works in four steps: check the revision, copy the plan under the lock, rewrite the document
// without the lock, then store the candidate and record its token. Nothing is stored until the
// rewrite has succeeded, so a refusal leaves no preview behind. `field` is the request member
// blamed when the selection is unknown or belongs to another revision.
std::expected<PreparedRemoval, DetailedRefusal> prepare_removal(const WatermarkStores& stores,
                                                                const v2::OperationContext& context,
                                                                const std::string& selection_id,
                                                                const std::string& field) {
  if (auto conflict = revision_conflict(*stores.sessions, context))
    return std::unexpected(*conflict);
  // Supplies the bytes to rewrite and the page count, which the candidate takes over unchanged
  // because only marks are removed, not pages.
  auto base = snapshot_revision(*stores.sessions, context);
  if (!base) return std::unexpected(base.error());
  // What the removal takes from the store, copied so that qpdf runs without the lock.
  struct Plan {
    // A copy, not a reference: the record in the map may be changed by another call once the lock
    // is released.
    WatermarkSelectionRecord selection;
    std::vector<WatermarkMark> marks;
    std::string revision_id;
  };
  // An unknown selection and one whose analysis is not the session's both give `nullopt`, and so
  // the same refusal. The session is checked through the analysis the selection names.
  auto plan = stores.watermarks->locked([&](WatermarkState& state) -> std::optional<Plan> {
    auto selection = state.selections.find(selection_id);
    if (selection == state.selections.end()) return std::nullopt;
    const WatermarkAnalysisRecord* analysis =
        analysis_of(state, context, selection->second.analysis_id);
    if (!analysis) return std::nullopt;
    Plan made{selection->second, {}, analysis->revision_id};
    // Walks the candidates rather than the selected ids, so the marks come out in the analysis's
    // order and each is taken once.
    for (const auto& candidate : analysis->candidates) {
      if (std::ranges::find(made.selection.candidate_ids, candidate.id) !=
          made.selection.candidate_ids.end())
        made.marks.push_back(candidate.mark);
    }
    return made;
  });
  if (!plan) return std::unexpected(not_found(context, field));
  // The marks were found in the analysed revision; removing them from another would miss.
  if (plan->revision_id != context.snapshot().artifact_revision_id()) {
    auto refused = revision_conflict_refusal(context, plan->revision_id);
    refused.detail.set_field(field);
    return std::unexpected(refused);
  }
  // Rewrites the base revision's bytes in memory; the base content itself stays as it is, and the
  // result becomes a separate candidate.
  auto removed = remove_watermark_marks(all_bytes(*base->content), plan->marks);
  if (!removed) {
    return std::unexpected(detailed_refusal(grpc::StatusCode::FAILED_PRECONDITION,
                                            "the document cannot be rewritten",
                                            "editor_document_unreadable", context.request_id()));
  }
  // Needed twice, by the candidate that keeps it and by the reply that reports its size and
  // digest, so the shared handle is copied into the KeptRevision below and not moved.
  SharedContent content = stored_content(std::move(*removed));
  // The first two fields go in empty. The preview id and the candidate revision id used from here
  // on must be read from the candidate that `add` returns, not from the one passed in.
  Candidate candidate = stores.candidates->add(Candidate{{},
                                                         {},
                                                         context.snapshot().session_id(),
                                                         context.snapshot().artifact_revision_id(),
                                                         CandidateKind::watermark,
                                                         "remove_watermark",
                                                         KeptRevision{content, base->page_count}});
  // Depends only on the selection's digest and the revision, so preparing the same targets on the
  // same revision again gives the same plan digest. The line breaks keep the joined parts from
  // running into each other.
  const std::string plan_digest =
      base::sha256_hex("remove\n" + plan->selection.digest + "\n" + plan->revision_id);
  // Mixing in the preview id ties the token to this one preview: two previews of the same plan
  // share a plan digest but not a token. The prefix has 11 characters and 24 hex digits follow, 35
  // in all.
  const std::string token =
      "wm-confirm-" + base::sha256_hex(candidate.preview_id + "\n" + plan_digest).substr(0, 24);
  // A second, separate hold of the lock, possible only now because the record is keyed by the
  // preview id that the candidate store gave out. Without this record `commit_removal` refuses the
  // preview.
  stores.watermarks->locked([&](WatermarkState& state) {
    state.removals[candidate.preview_id] =
        WatermarkRemovalRecord{context.snapshot().session_id(), selection_id, token};
  });
  v2::DtoWatermarkRemoval reply;
  reply.set_preview_id(candidate.preview_id);
  reply.set_candidate_artifact_revision_id(candidate.candidate_revision_id);
  reply.set_file_size(content->size());
  reply.set_verification_status("pass");
  // For a message field, calling the mutable accessor is enough to make it present, so the reply
  // carries an empty list of issues, and of adaptations below, instead of leaving the field out.
  reply.mutable_verification_issues();
  reply.mutable_adaptations();
  reply.set_selection_id(selection_id);
  reply.set_selection_digest(plan->selection.digest);
  reply.set_plan_digest(plan_digest);
  reply.set_candidate_digest(content->sha256());
  reply.set_base_revision(plan->revision_id);
  reply.set_protection_revision(plan->selection.protection_revision);
  reply.set_confirmation_token(token);
  // Targets are the selection's ids without duplicates, operations the marks gathered for them.
  // Each confirmed id names one candidate with one mark, so a selection of two candidates reports
  // 2 and 2.
  reply.set_target_count(static_cast<std::uint32_t>(plan->selection.candidate_ids.size()));
  reply.set_operation_count(static_cast<std::uint32_t>(plan->marks.size()));
  return PreparedRemoval{std::move(reply), candidate.preview_id};
}

// Shared by Commit, where preview id and token come from the client, and Remove, where they come
// from the preview just prepared. The token is checked before the session or the candidate is
// touched.
Outcome<v2::DtoEditorTextCommitResult> commit_removal(const WatermarkStores& stores,
                                                      const v2::OperationContext& context,
                                                      const std::string& preview_id,
                                                      const std::string& token) {
  // An unknown or already discarded preview, one of another session and a wrong token all end in
  // the same refusal, which names the token and does not say which of them it was.
  const bool confirmed = stores.watermarks->locked([&](WatermarkState& state) {
    auto found = state.removals.find(preview_id);
    return found != state.removals.end() &&
           found->second.session_id == context.snapshot().session_id() &&
           found->second.confirmation_token == token;
  });
  if (!confirmed) return std::unexpected(unusable_value(context, "command.confirmation_token"));
  // The kind must be the one `prepare_removal` stored the candidate with.
  auto step = commit_named_candidate(*stores.sessions, *stores.candidates, context, preview_id,
                                     CandidateKind::watermark, "command.preview_id");
  if (!step) return std::unexpected(step.error());
  // Only after the commit has gone through: a refused commit leaves the record in place, so the
  // same preview and token can be presented again.
  stores.watermarks->locked([&](WatermarkState& state) { state.removals.erase(preview_id); });
  // Unlike the other handlers' `reply_only`, this result is built from the committed step, since
  // the session has moved to a new revision.
  return commit_change<v2::DtoEditorTextCommitResult>(*step);
}

// ---- The analysis chain.

Outcome<v2::DtoWatermarkAnalysis> result(const WatermarkStores& stores,
                                         const v2::WatermarkResultRequest& request) {
  // Rereads a finished analysis from the store; the task's own event carries only the default
  // page, so later pages are fetched through here.
  const auto& command = request.command();
  return stores.watermarks->locked([&](WatermarkState& state) -> Outcome<v2::DtoWatermarkAnalysis> {
    const auto* analysis = analysis_of(state, request.context(), command.analysis_id());
    if (!analysis) return std::unexpected(not_found(request.context(), "command.analysis_id"));
    // Offset and limit are passed as optionals so that a member left out stays distinct from an
    // explicit 0; `item_page` settles the bounds against the candidate count.
    const ItemPage page =
        item_page(analysis->candidates.size(),
                  command.has_offset() ? std::optional(command.offset()) : std::nullopt,
                  command.has_limit() ? std::optional(command.limit()) : std::nullopt);
    return reply_only(analysis_page(command.analysis_id(), *analysis, page));
  });
}

// Groups some of an analysis's candidates into a draft with revision 1 and describes each one in
// the reply. The draft has no effect on searches until `seed_confirm` turns it into a seed.
Outcome<v2::DtoWatermarkSeedDraft> seed_prepare(const WatermarkStores& stores,
                                                const v2::WatermarkSeedPrepareRequest& request) {
  const auto& command = request.command();
  const auto& context = request.context();
  return stores.watermarks->locked(
      [&](WatermarkState& state) -> Outcome<v2::DtoWatermarkSeedDraft> {
        const auto* analysis = analysis_of(state, context, command.analysis_id());
        if (!analysis) return std::unexpected(not_found(context, "command.analysis_id"));
        const auto& ids = command.candidate_ids().items();
        // Has to be tested on its own, because `names_candidates` accepts an empty list.
        if (ids.empty()) return std::unexpected(unusable_value(context, "command.candidate_ids"));
        if (!names_candidates(*analysis, ids))
          return std::unexpected(not_found(context, "command.candidate_ids"));
        // Taken after the checks, so a refused request uses up no id.
        const std::string id = state.next_id("draft-");
        // An absent mode is recorded as an empty string, whereas the reply leaves the member
        // unset.
        WatermarkSeedRecord draft{command.analysis_id(), command.has_mode() ? command.mode() : "",
                                  ids_of(ids), 1};
        v2::DtoWatermarkSeedDraft reply;
        if (command.has_mode()) reply.set_mode(command.mode());
        reply.set_draft_id(id);
        reply.set_draft_revision(draft.revision);
        reply.set_source_count(static_cast<std::uint32_t>(ids.size()));
        auto* members = reply.mutable_members();
        // Members are listed in the analysis's order, not in the order the request named them.
        for (const auto& candidate : analysis->candidates) {
          if (std::ranges::find(draft.candidate_ids, candidate.id) == draft.candidate_ids.end())
            continue;
          auto* member = members->add_items();
          // The text is a choice of two cases: a mark with text carries it in the second, a mark
          // without text selects the first and leaves it empty. The kind follows the same test, so
          // "path" stands for every mark without text, whatever its form.
          if (candidate.mark.text.empty()) {
            member->mutable_text()->mutable_case_1();
          } else {
            member->mutable_text()->set_case_2(candidate.mark.text);
          }
          member->set_kind(candidate.mark.text.empty() ? "path" : "text");
          member->set_source_count(1);
          member->set_page_index(candidate.mark.page);
        }
        // Last, because the loop above still reads the draft's candidate ids; after the move they
        // are gone from the local record.
        state.drafts[id] = std::move(draft);
        return reply_only(std::move(reply));
      });
}

// Copies a draft into the seeds under an id of its own. The draft stays in the store.
Outcome<v2::DtoWatermarkSeed> seed_confirm(const WatermarkStores& stores,
                                           const v2::WatermarkSeedConfirmRequest& request) {
  const auto& command = request.command();
  const auto& context = request.context();
  return stores.watermarks->locked([&](WatermarkState& state) -> Outcome<v2::DtoWatermarkSeed> {
    auto draft = state.drafts.find(command.draft_id());
    // The missing draft must be ruled out before its record is read for the analysis id. Both a
    // missing draft and an analysis of another session then show up as a null `analysis`.
    const auto* analysis = draft == state.drafts.end()
                               ? nullptr
                               : analysis_of(state, context, draft->second.analysis_id);
    if (!analysis) return std::unexpected(not_found(context, "command.draft_id"));
    if (draft->second.revision != command.draft_revision())
      return std::unexpected(stale(context, "command.draft_revision"));
    const std::string id = state.next_id("seed-");
    v2::DtoWatermarkSeed reply;
    reply.set_seed_id(id);
    // The same number the stored seed has: drafts are created with revision 1, nothing here raises
    // it, and the seed is a copy of the draft. `watermark_similar_task` compares the client's seed
    // revision with it.
    reply.set_seed_revision(1);
    reply.set_artifact_revision_id(analysis->revision_id);
    reply.set_source_count(static_cast<std::uint32_t>(draft->second.candidate_ids.size()));
    reply.set_authorizes_removal(true);
    state.seeds[id] = draft->second;
    return reply_only(std::move(reply));
  });
}

// Pages through a search that `watermark_similar_task` stored. The analysis is looked up as well,
// both to check the session and because the reply's page is built from its candidates.
Outcome<v2::DtoWatermarkSimilar> similar_result(const WatermarkStores& stores,
                                                const v2::WatermarkSimilarResultRequest& request) {
  const auto& command = request.command();
  const auto& context = request.context();
  return stores.watermarks->locked([&](WatermarkState& state) -> Outcome<v2::DtoWatermarkSimilar> {
    auto search = state.searches.find(command.search_id());
    const auto* analysis = search == state.searches.end()
                               ? nullptr
                               : analysis_of(state, context, search->second.analysis_id);
    if (!analysis) return std::unexpected(not_found(context, "command.search_id"));
    const ItemPage page =
        item_page(search->second.candidate_ids.size(),
                  command.has_offset() ? std::optional(command.offset()) : std::nullopt,
                  command.has_limit() ? std::optional(command.limit()) : std::nullopt);
    return reply_only(similar_page(command.search_id(), search->second, *analysis, page));
  });
}

// Changes which candidates `selection_confirm` will refuse as targets. All checks come before the
// first change, so a refused call leaves the kept set and its revision as they were.
Outcome<v2::DtoWatermarkResponsesKeeps> keeps(const WatermarkStores& stores,
                                              const v2::WatermarkKeepsRequest& request) {
  const auto& command = request.command();
  const auto& context = request.context();
  return stores.watermarks->locked(
      [&](WatermarkState& state) -> Outcome<v2::DtoWatermarkResponsesKeeps> {
        auto* analysis = analysis_of(state, context, command.analysis_id());
        if (!analysis) return std::unexpected(not_found(context, "command.analysis_id"));
        if (analysis->protection_revision != command.protection_revision())
          return std::unexpected(stale(context, "command.protection_revision"));
        if (!names_candidates(*analysis, command.candidate_ids().items()))
          return std::unexpected(not_found(context, "command.candidate_ids"));
        // With a managed set, the kept candidates within it are replaced; without, added to.
        if (command.has_managed_candidate_ids()) {
          // With a, b and c kept, managed ids a and b and candidate ids b, this erases a and b and
          // the next loop puts b back, which leaves b and c. Erasing must come first, or b would
          // be lost. A managed id that is not kept is passed over.
          for (const auto& id : command.managed_candidate_ids().items()) analysis->kept.erase(id);
        }
        for (const auto& id : command.candidate_ids().items()) analysis->kept.insert(id);
        // Raised by every accepted call, even one that leaves the set as it was. After a step from
        // 1 to 2, a selection or another keeps call that still presents 1 is refused as stale.
        ++analysis->protection_revision;
        v2::DtoWatermarkResponsesKeeps reply;
        reply.set_protection_revision(analysis->protection_revision);
        return reply_only(std::move(reply));
      });
}

// Freezes a list of targets under an id and a digest, which `prepare_removal` later works from.
// Selecting removes nothing by itself.
Outcome<v2::DtoWatermarkSelection> selection_confirm(
    const WatermarkStores& stores, const v2::WatermarkSelectionConfirmRequest& request) {
  const auto& command = request.command();
  const auto& context = request.context();
  return stores.watermarks->locked(
      [&](WatermarkState& state) -> Outcome<v2::DtoWatermarkSelection> {
        const auto* analysis = analysis_of(state, context, command.analysis_id());
        if (!analysis) return std::unexpected(not_found(context, "command.analysis_id"));
        // Makes sure the client chose its targets knowing the current keeps: any keeps call since
        // then has raised the revision.
        if (analysis->protection_revision != command.protection_revision())
          return std::unexpected(stale(context, "command.protection_revision"));
        if (command.has_search_id() && !state.searches.contains(command.search_id()))
          return std::unexpected(not_found(context, "command.search_id"));
        const auto& ids = command.candidate_ids().items();
        if (!names_candidates(*analysis, ids))
          return std::unexpected(not_found(context, "command.candidate_ids"));
        // A kept candidate is protected: a selection never removes it.
        const bool protected_target = std::ranges::any_of(
            ids, [&](const std::string& id) { return analysis->kept.contains(id); });
        // An empty list would pass both the candidate check and the kept check above, so it is
        // refused here explicitly.
        if (ids.empty() || protected_target)
          return std::unexpected(unusable_value(context, "command.candidate_ids"));
        std::vector<std::string> targets = ids_of(ids);
        // Sorting first is required, since `unique` drops only neighbouring duplicates. It also
        // makes the digest independent of the request's order: c2, c1, c2 and c1, c2 both become
        // c1, c2. The order is that of text, so an id ending in 10 comes before one ending in 2.
        std::ranges::sort(targets);
        targets.erase(std::unique(targets.begin(), targets.end()), targets.end());
        std::string joined;
        // The line break after each id keeps different lists apart: "ab" alone and "a" with "b"
        // would otherwise join to the same string and share a digest.
        for (const auto& id : targets) joined += id + "\n";
        const std::string id = state.next_id("selection-");
        // Records the protection revision the targets were checked against; the removal reply
        // repeats this one, not the analysis's revision at that later time. `targets` is copied
        // because the reply still counts it.
        WatermarkSelectionRecord selection{command.analysis_id(), targets, base::sha256_hex(joined),
                                           analysis->protection_revision};
        v2::DtoWatermarkSelection reply;
        reply.set_selection_id(id);
        reply.set_selection_digest(selection.digest);
        reply.set_protection_revision(selection.protection_revision);
        reply.set_target_count(static_cast<std::uint32_t>(targets.size()));
        state.selections[id] = std::move(selection);
        return reply_only(std::move(reply));
      });
}

// Drops the removal record, and with it the token, so a later commit of this preview is refused by
// `commit_removal`. A second discard finds nothing and is answered as not found.
Outcome<v2::DtoWatermarkResponsesDiscardremoval> discard_removal(
    const WatermarkStores& stores, const v2::WatermarkDiscardRemovalRequest& request) {
  const auto& context = request.context();
  // The lookup and the erase share one hold of the lock, so of two discards of the same preview
  // only one can succeed.
  const bool discarded = stores.watermarks->locked([&](WatermarkState& state) {
    auto found = state.removals.find(request.command().preview_id());
    if (found == state.removals.end() ||
        found->second.session_id != context.snapshot().session_id())
      return false;
    state.removals.erase(found);
    return true;
  });
  if (!discarded) {
    return std::unexpected(detailed_refusal(grpc::StatusCode::NOT_FOUND, "no such removal preview",
                                            "editor_preview_not_found", context.request_id(),
                                            "command.preview_id"));
  }
  v2::DtoWatermarkResponsesDiscardremoval reply;
  reply.set_status("discarded");
  return reply_only(std::move(reply));
}

// ---- The addition dialog.

Outcome<v2::DtoWatermarkAdditionResponse> addition(const WatermarkStores& stores,
                                                   const v2::WatermarkAdditionRequest& request) {
  // One request type serves several actions, told apart by a string. "cancel" and "capabilities"
  // are answered without the watermark lock, the latter because it reads the whole document; the
  // template actions run under it.
  const auto& command = request.command();
  const auto& context = request.context();
  auto summary = stores.sessions->summary(context.snapshot().session_id());
  if (!summary) return std::unexpected(not_found(context, "context.snapshot"));
  // Applies to every action, also to those that only touch templates: a dialog opened on an older
  // revision gets no answer but this refusal.
  if (command.expected_revision() != summary->artifact_revision_id())
    return std::unexpected(stale(context, "command.expected_revision"));
  v2::DtoWatermarkAdditionResponse reply;
  reply.set_revision(summary->artifact_revision_id());
  const std::string& action = command.action();
  if (action == "cancel") {
    reply.set_cancelled(true);
    return reply_only(std::move(reply));
  }
  if (action == "capabilities") {
    auto content =
        stores.sessions->revision(context.snapshot().session_id(), summary->artifact_revision_id());
    // Content that is no longer there and content whose boxes cannot be read both end as an empty
    // optional and the same refusal.
    auto boxes = content ? page_crop_boxes(all_bytes(*content)) : std::nullopt;
    if (!boxes) {
      return std::unexpected(detailed_refusal(grpc::StatusCode::FAILED_PRECONDITION,
                                              "the document cannot be read",
                                              "editor_document_unreadable", context.request_id()));
    }
    auto* pages = reply.mutable_pages();
    for (std::size_t i = 0; i < boxes->size(); ++i) {
      auto* page = pages->add_items();
      // Counted from one here: index 0 becomes "page-1" with page number 1. The page numbers of an
      // analysis request count from zero.
      page->set_page_id("page-" + std::to_string(i + 1));
      page->set_page(static_cast<std::uint32_t>(i + 1));
      // Width and height are differences of opposite corners, because a crop box need not start at
      // the origin: a box of 10, 20, 310, 420 gives 300 by 400.
      page->set_width((*boxes)[i][2] - (*boxes)[i][0]);
      page->set_height((*boxes)[i][3] - (*boxes)[i][1]);
    }
    return reply_only(std::move(reply));
  }
  return stores.watermarks->locked(
      [&](WatermarkState& state) -> Outcome<v2::DtoWatermarkAdditionResponse> {
        auto& templates = state.templates;
        // Looked up before the action is known. When the request names no template the result
        // means nothing, so the branches below check `has_template_id` before relying on it.
        auto named =
            std::ranges::find(templates, command.template_id(), &WatermarkTemplateRecord::id);
        // Gives the version as text, which is also the form in which the client sends it back for
        // the comparison further down.
        auto write = [](v2::DtoWatermarkTemplate& item, const WatermarkTemplateRecord& record) {
          item.set_id(record.id);
          item.set_version(std::to_string(record.version));
          item.set_name(record.name);
          *item.mutable_style() = record.style;
        };
        if (action == "templates") {
          auto* items = reply.mutable_items();
          for (const auto& record : templates) write(*items->add_items(), record);
          return reply_only(std::move(reply));
        }
        if (action == "delete-template") {
          if (!command.has_template_id() || named == templates.end())
            return std::unexpected(not_found(context, "command.template_id"));
          // Invalidates `named`, so nothing may use it after this. Deleting asks for no version,
          // unlike saving over an existing template.
          templates.erase(named);
          reply.set_deleted(true);
          return reply_only(std::move(reply));
        }
        // save-template: a new template, or a new version of the one named at its current version.
        if (!command.has_name() || command.name().empty())
          return std::unexpected(unusable_value(context, "command.name"));
        if (!command.has_style()) return std::unexpected(unusable_value(context, "command.style"));
        if (command.has_template_id()) {
          if (named == templates.end())
            return std::unexpected(not_found(context, "command.template_id"));
          // Compared as text, so for version 3 only "3" will do, not "03". This keeps one client
          // from overwriting a change another has saved since it read the template.
          if (command.template_version() != std::to_string(named->version))
            return std::unexpected(stale(context, "command.template_version"));
          // Reached only when every check has passed, so a refused save leaves name, style and
          // version untouched. The reply reports the raised number, which the next save must
          // present.
          ++named->version;
          named->name = command.name();
          named->style = command.style();
          write(*reply.mutable_item(), *named);
          return reply_only(std::move(reply));
        }
        // New templates start at version 1 and go to the end, so listing them shows them in the
        // order they were created. Two templates may have the same name; only the id tells them
        // apart.
        templates.push_back(WatermarkTemplateRecord{state.next_id("watermark-template-"), 1,
                                                    command.name(), command.style()});
        write(*reply.mutable_item(), templates.back());
        return reply_only(std::move(reply));
      });
}

}  // namespace

// Does the whole analysis while the task is being built: the script returned already holds the
// result or the failure. Problems are reported as failed tasks, not as refusals of the call.
std::shared_ptr<const TaskScript> watermark_analysis_task(
    const WatermarkStores& stores, const v2::WatermarkStartAnalyzeRequest& request) {
  const auto& context = request.context();
  const auto& snapshot = context.snapshot();
  // The kept revision supplies the bytes and the page count, the summary the model revision that
  // is recorded with the analysis.
  auto kept = stores.sessions->kept(snapshot.session_id(), snapshot.artifact_revision_id());
  auto summary = stores.sessions->summary(snapshot.session_id());
  if (!kept || !summary)
    return failed_watermark_task("editor_revision_not_found", context.request_id());
  const auto& items = request.command().pages().items();
  const std::vector<std::uint32_t> pages(items.begin(), items.end());
  // Pages count from zero, so a document of 5 pages accepts 0 to 4 and 5 fails the task. An empty
  // list passes this check and goes to the search as it is.
  if (std::ranges::any_of(pages, [&](std::uint32_t page) { return page >= kept->page_count; }))
    return failed_watermark_task("editor_page_out_of_range", context.request_id());
  // Before the lock is taken, so a long search through a document does not hold up the other
  // watermark calls.
  auto marks = find_watermark_marks(all_bytes(*kept->content), pages);
  if (!marks) return failed_watermark_task("editor_document_unreadable", context.request_id());
  v2::TaskEvent result;
  stores.watermarks->locked([&](WatermarkState& state) {
    const std::string id = state.next_id("analysis-");
    // Starts with no candidates, protection revision 1 and nothing kept. `keeps` counts up from
    // that 1, and the first selection has to present it unless keeps were made before.
    WatermarkAnalysisRecord analysis{snapshot.session_id(),
                                     snapshot.artifact_revision_id(),
                                     summary->model_revision(),
                                     pages,
                                     {},
                                     1,
                                     {}};
    for (auto& mark : *marks) {
      // The size is read before the new entry is added, so numbering starts at 1. Because the id
      // begins with the analysis's own, candidates of different analyses never share an id, and
      // `names_candidates` rejects those of another analysis.
      analysis.candidates.push_back(WatermarkCandidate{
          id + "-candidate-" + std::to_string(analysis.candidates.size() + 1), std::move(mark)});
    }
    *result.mutable_watermark_analysis() = analysis_page(
        id, analysis, item_page(analysis.candidates.size(), std::nullopt, std::nullopt));
    // Stored only after the first page has been built from it, since the move empties the local
    // record.
    state.analyses[id] = std::move(analysis);
  });
  return watermark_result_task("analysing", std::move(result));
}

// Runs the search while building the task, like `watermark_analysis_task`, and stores it so that
// SimilarResult can page through it later.
std::shared_ptr<const TaskScript> watermark_similar_task(
    const WatermarkStores& stores, const v2::WatermarkStartFindSimilarRequest& request) {
  const auto& command = request.command();
  const auto& context = request.context();
  // Carries the error code out of the callback, so the failed task is built after the lock is
  // released. While it is unset, `result` holds the finished event.
  std::optional<std::string> refused;
  v2::TaskEvent result;
  stores.watermarks->locked([&](WatermarkState& state) {
    const auto* analysis = analysis_of(state, context, command.analysis_id());
    auto seed = state.seeds.find(command.seed_id());
    // The seed must come from the very analysis named. As `analysis_of` has checked that
    // analysis's session, this also settles that the seed belongs to the session.
    if (!analysis || seed == state.seeds.end() ||
        seed->second.analysis_id != command.analysis_id()) {
      refused = "editor_resource_not_found";
      return;
    }
    if (seed->second.revision != command.seed_revision()) {
      refused = "editor_revision_conflict";
      return;
    }
    const std::string id = state.next_id("search-");
    // Finding nothing alike is no failure: the search is stored with an empty list and the task
    // completes.
    WatermarkSearchRecord search{command.analysis_id(), similar_to(*analysis, seed->second)};
    *result.mutable_watermark_similar() = similar_page(
        id, search, *analysis, item_page(search.candidate_ids.size(), std::nullopt, std::nullopt));
    state.searches[id] = std::move(search);
  });
  if (refused) return failed_watermark_task(*refused, context.request_id());
  return watermark_result_task("searching", std::move(result));
}

// Each handler that needs the stores captures them by value. That copies shared pointers, so the
// stores stay alive as long as the table's handlers do, even after the caller's `stores` is gone.
void add_watermark_methods(MethodTable& table, const ChangingStores& changing,
                           const WatermarkStores& stores) {
  // Gives the same answer to every request and touches no watermark state.
  add_changing_method<Watermarks, v2::WatermarkCancelRequest, v2::DtoWatermarkResponsesCancel>(
      table, "Cancel", changing, [](const v2::WatermarkCancelRequest&) {
        v2::DtoWatermarkResponsesCancel reply;
        reply.set_status("cancel_requested");
        return reply_only(std::move(reply));
      });
  add_changing_method<Watermarks, v2::WatermarkResultRequest, v2::DtoWatermarkAnalysis>(
      table, "Result", changing, [stores](const auto& request) { return result(stores, request); });
  add_changing_method<Watermarks, v2::WatermarkSeedPrepareRequest, v2::DtoWatermarkSeedDraft>(
      table, "SeedPrepare", changing,
      [stores](const auto& request) { return seed_prepare(stores, request); });
  add_changing_method<Watermarks, v2::WatermarkSeedConfirmRequest, v2::DtoWatermarkSeed>(
      table, "SeedConfirm", changing,
      [stores](const auto& request) { return seed_confirm(stores, request); });
  add_changing_method<Watermarks, v2::WatermarkSimilarResultRequest, v2::DtoWatermarkSimilar>(
      table, "SimilarResult", changing,
      [stores](const auto& request) { return similar_result(stores, request); });
  add_changing_method<Watermarks, v2::WatermarkKeepsRequest, v2::DtoWatermarkResponsesKeeps>(
      table, "Keeps", changing, [stores](const auto& request) { return keeps(stores, request); });
  add_changing_method<Watermarks, v2::WatermarkSelectionConfirmRequest, v2::DtoWatermarkSelection>(
      table, "SelectionConfirm", changing,
      [stores](const auto& request) { return selection_confirm(stores, request); });
  add_changing_method<Watermarks, v2::WatermarkDiscardRemovalRequest,
                      v2::DtoWatermarkResponsesDiscardremoval>(
      table, "DiscardRemoval", changing,
      [stores](const auto& request) { return discard_removal(stores, request); });
  // Leaves the session's revision as it is; the client gets the preview and the token that Commit
  // will ask for.
  add_changing_method<Watermarks, v2::WatermarkPrepareRemovalRequest, v2::DtoWatermarkRemoval>(
      table, "PrepareRemoval", changing,
      [stores](
          const v2::WatermarkPrepareRemovalRequest& request) -> Outcome<v2::DtoWatermarkRemoval> {
        auto prepared = prepare_removal(stores, request.context(), request.command().selection_id(),
                                        "command.selection_id");
        if (!prepared) return std::unexpected(prepared.error());
        return reply_only(std::move(prepared->reply));
      });
  // Prepares and commits in one call. It goes through the same token check as Commit, with the
  // token just issued, so both ways share one path. If the commit is refused, the preview prepared
  // here stays recorded.
  add_changing_method<Watermarks, v2::WatermarkRemoveRequest, v2::DtoEditorTextCommitResult>(
      table, "Remove", changing,
      [stores](
          const v2::WatermarkRemoveRequest& request) -> Outcome<v2::DtoEditorTextCommitResult> {
        auto prepared = prepare_removal(stores, request.context(), request.command().selection_id(),
                                        "command.selection_id");
        if (!prepared) return std::unexpected(prepared.error());
        return commit_removal(stores, request.context(), prepared->preview_id,
                              prepared->reply.confirmation_token());
      });
  // The second half of a removal whose preview an earlier PrepareRemoval returned; both values
  // must come from the same preview, because the token is bound to its id.
  add_changing_method<Watermarks, v2::WatermarkCommitRequest, v2::DtoEditorTextCommitResult>(
      table, "Commit", changing, [stores](const v2::WatermarkCommitRequest& request) {
        return commit_removal(stores, request.context(), request.command().preview_id(),
                              request.command().confirmation_token());
      });
  add_changing_method<Watermarks, v2::WatermarkAdditionRequest, v2::DtoWatermarkAdditionResponse>(
      table, "Addition", changing,
      [stores](const auto& request) { return addition(stores, request); });
}

}  // namespace wendle::standin
