/*
 * Answers the preview and commit calls of the editing service. A preview checks that the snapshot
 * in the request is the current revision, makes or notes its edit on that revision's bytes, and
 * registers the result as a candidate; a commit takes the candidate by its preview id and kind.
 * The session store and the candidate store are shared by all five handlers, so a preview must
 * come before the commit that names it. Refusals travel back as the error side of the outcome, and
 * a preview registers its candidate last, so a refused one leaves none behind.
 */
#include "standin/engine/editing/editing_candidates.hpp"

#include <optional>

#include "kelvor/sidecar/v2/editing.pb.h"
#include "standin/engine/annotations/document_annotations.hpp"
#include "standin/engine/calls/candidate_changes.hpp"
#include "standin/engine/editing/editing_font_check.hpp"
#include "standin/engine/editing/page_additions.hpp"
#include "standin/engine/editing/text_unit_edit.hpp"
#include "standin/engine/pages/page_methods.hpp"
#include "standin/engine/protocol/detailed_refusal.hpp"
#include "standin/engine/protocol/protocol_services.hpp"
#include "standin/engine/reading/editing_source_lookup.hpp"
#include "standin/engine/sessions/revision_check.hpp"
#include "standin/engine/watermarks/watermark_additions.hpp"

namespace wendle::standin {
namespace {

namespace v2 = kelvor::sidecar::v2;

struct EditingStores {
  std::shared_ptr<SessionStore> sessions;
  std::shared_ptr<CandidateStore> candidates;
};

// What a preview made of the base revision: its kind, the edit the history will name, and the
// comment line its bytes carry (none when the edit was made for real and nothing else is left).
struct CandidateEdit {
  // Must match the kind the commit method passes: Commit takes text candidates, deletions among
  // them, and CommitUnicode takes unicode ones.
  CandidateKind kind;
  std::string action;
  std::optional<std::string> note;
};

// Registers a candidate whose bytes are `made` (the base revision's when not given) with the
// edit's comment line after them.
ChangeOutcome<v2::DtoEditorTextPreviewResult> register_candidate(
    const EditingStores& stores, const v2::OperationContext& context, const KeptRevision& base,
    const CandidateEdit& edit, SharedContent made = nullptr) {
  // Without bytes of its own the candidate starts from the base's content, and the note below is
  // then what sets the two apart.
  SharedContent content = made ? std::move(made) : base.content;
  // The line starts with `%`, which opens a comment in PDF syntax, and ends with a newline so that
  // anything appended later starts on its own line.
  if (edit.note) content = appended_content(content, "% kelvor stand-in " + *edit.note + "\n");
  // The page count is copied from the base, so an edit registered here must leave the number of
  // pages as it was. The reply is built from the candidate that add() answers, not from the one
  // passed in.
  Candidate candidate = stores.candidates->add(Candidate{{},
                                                         {},
                                                         context.snapshot().session_id(),
                                                         context.snapshot().artifact_revision_id(),
                                                         edit.kind,
                                                         edit.action,
                                                         KeptRevision{content, base.page_count}});
  return preview_change(candidate);
}

// Each text narrowed to fit its line is an adaptation of its operation to the layout: the width
// it would take, the width it takes, and the policy that narrowed it.
void add_narrowings(const std::vector<NarrowedEdit>& narrowed,
                    v2::DtoEditorTextPreviewResult& reply) {
  for (const NarrowedEdit& edit : narrowed) {
    auto& adaptation = *reply.mutable_adaptations()->add_items();
    adaptation.set_operation_index(static_cast<std::uint32_t>(edit.index));
    adaptation.set_requested_width(edit.width);
    adaptation.set_resolved_width(edit.narrowed_width);
    adaptation.set_mode("shrink_to_fit");
  }
}

// The current revision named by the context's snapshot.
std::expected<KeptRevision, DetailedRefusal> current_base(const SessionStore& sessions,
                                                          const v2::OperationContext& context) {
  // The conflict check comes first, so a stale snapshot is refused before its revision is looked
  // up.
  if (auto conflict = revision_conflict(sessions, context)) return std::unexpected(*conflict);
  return snapshot_revision(sessions, context);
}

ChangeOutcome<v2::DtoEditorTextPreviewResult> preview(const EditingStores& stores,
                                                      const v2::TextPreviewRequest& request) {
  const auto& context = request.context();
  auto base = current_base(*stores.sessions, context);
  if (!base) return std::unexpected(base.error());
  const auto& operations = request.command().operations().items();
  // An empty batch would otherwise pass the check on `made` further down, since 0 < 0 is false,
  // and end as a candidate without a note.
  if (operations.empty()) return std::unexpected(unusable_value(context, "command.operations"));
  // The whole batch is checked before any edit is made. The index reported counts from 0, so an
  // unset third operation is refused with 2.
  for (int index = 0; index < operations.size(); ++index) {
    if (operations[index].value_case() ==
        v2::DtoEditorTextPreviewRequestOperationsItemChoice::VALUE_NOT_SET) {
      auto refused = unusable_value(context, "command.operations");
      refused.detail.set_operation_index(static_cast<std::uint32_t>(index));
      return std::unexpected(refused);
    }
  }
  // There are two layers here: an empty result means the batch is not handled as a watermark and
  // goes on below, while a result that is present holds either the new content or a refusal. A
  // batch handled here returns at once, so none of the later steps see it.
  if (auto marked =
          add_watermark_operations(*base, request.command().operations(), context.request_id())) {
    if (!*marked) return std::unexpected(marked->error());
    return register_candidate(stores, context, *base,
                              {CandidateKind::text, "add_watermark", std::nullopt},
                              std::move(**marked));
  }
  // Unit text updates, annotation edits and inserted images and icons are made for real; what
  // else the batch asks is only noted.
  auto edits = make_text_unit_edits(*base, request.command().operations(), context.request_id());
  if (!edits) return std::unexpected(edits.error());
  std::vector<AnnotationEdit> annotations;
  std::vector<PageAddition> additions;
  // Counts the operations that are made for real; compared with the batch size at the end to
  // decide whether a note is needed.
  int made = 0;
  for (int index = 0; index < operations.size(); ++index) {
    const auto& item = operations[index];
    if (item.has_case_1()) {
      // An annotation edit names its own expected revision besides the snapshot's. The snapshot is
      // already known to be current, so a differing value is a conflict of this one operation, and
      // the refusal carries its index.
      if (item.case_1().expected_revision() != context.snapshot().artifact_revision_id()) {
        auto refused =
            revision_conflict_refusal(context, context.snapshot().artifact_revision_id());
        refused.detail.set_field("command.operations.expected_revision");
        refused.detail.set_operation_index(static_cast<std::uint32_t>(index));
        return std::unexpected(refused);
      }
      annotations.push_back({item.case_1().page(), item.case_1().annotation(), index});
    } else if (item.has_case_12()) {
      // Exactly one of the two pointers is set, and it points into the request, which must outlive
      // the list. The index is the position in the request, not in this list, so that an error can
      // name the caller's operation.
      additions.push_back({index, &item.case_12(), nullptr});
    } else if (item.has_case_9()) {
      additions.push_back({index, nullptr, &item.case_9()});
    } else if (item.has_case_14() && item.case_14().has_target_unit_id() &&
               item.case_14().has_text()) {
      // Only counted: the whole batch was already handed to make_text_unit_edits. An operation of
      // this case without a unit id or without text is not counted and so leads to the note.
      ++made;
    }
  }
  made += static_cast<int>(annotations.size() + additions.size());
  // Each step works on the bytes the one before it left: text edits first, then additions, then
  // annotations. A step with nothing to do passes `content` on unchanged, starting from the base's
  // when no text edit gave new content.
  SharedContent content = edits->content ? edits->content : base->content;
  if (!additions.empty()) {
    auto added = add_to_pages(all_bytes(*content), additions);
    if (!added) {
      // The field is used as the error gives it, whereas the annotation errors below give one
      // relative to the operations and need the prefix.
      auto refused = unusable_value(context, added.error().field);
      refused.detail.set_operation_index(static_cast<std::uint32_t>(added.error().index));
      refused.detail.set_public_description(added.error().description);
      return std::unexpected(refused);
    }
    content = stored_content(std::move(*added));
  }
  if (!annotations.empty()) {
    auto edited = edit_document_annotations(all_bytes(*content), annotations);
    if (!edited) {
      // A missing annotation is answered as NOT_FOUND with its own reason; any other failure is an
      // unusable value in the request. Both get the same index and description below.
      auto refused = edited.error().not_found
                         ? detailed_refusal(grpc::StatusCode::NOT_FOUND, "no such annotation",
                                            "editor_resource_not_found", context.request_id(),
                                            "command.operations." + edited.error().field)
                         : unusable_value(context, "command.operations." + edited.error().field);
      refused.detail.set_operation_index(static_cast<std::uint32_t>(edited.error().operation));
      refused.detail.set_public_description(edited.error().description);
      if (!edited.error().domain_reason.empty())
        refused.detail.set_domain_reason(edited.error().domain_reason);
      return std::unexpected(refused);
    }
    content = stored_content(std::move(*edited));
  }
  std::optional<std::string> note;
  // With five operations of which two are unit texts, one an annotation and one an image, `made`
  // is 4, so the note is written. It gives the size of the whole batch, 5, not the one left over.
  if (made < operations.size()) {
    note = "text edit of " + std::to_string(operations.size()) + " operations";
  }
  // False when no step replaced the base's content; null is then passed and register_candidate
  // falls back to the base itself.
  const bool changed = content != base->content;
  auto outcome =
      register_candidate(stores, context, *base, {CandidateKind::text, "unknown_replace", note},
                         changed ? std::move(content) : nullptr);
  // The reply exists only once the candidate is registered, so the narrowings are added to it
  // afterwards.
  if (outcome) add_narrowings(edits->narrowed, outcome->reply);
  return outcome;
}

ChangeOutcome<v2::DtoEditorTextPreviewResult> preview_delete(
    const EditingStores& stores, const v2::DeletePreviewRequest& request) {
  const auto& context = request.context();
  auto base = current_base(*stores.sessions, context);
  if (!base) return std::unexpected(base.error());
  // Checked after the revision, so a stale snapshot is refused as a conflict even when the element
  // id is empty too.
  if (request.command().element_id().empty()) {
    return std::unexpected(unusable_value(context, "command.element_id"));
  }
  // The element id stays out of the bytes: it is the caller's text.
  return register_candidate(stores, context, *base,
                            {CandidateKind::text, "delete", "element deletion"});
}

ChangeOutcome<v2::DtoEditorTextPreviewResult> preview_unicode(
    const EditingStores& stores, const v2::UnicodePreviewRequest& request) {
  const auto& context = request.context();
  auto base = current_base(*stores.sessions, context);
  if (!base) return std::unexpected(base.error());
  const auto& command = request.command();
  // The lookup serves as a check only: a source that cannot be found refuses the preview, and the
  // one found is not used further.
  auto source = find_requested_source(
      *base, SourceQuery{command.page(), command.source_id(), command.revision(),
                         context.snapshot().session_id(), context.snapshot().artifact_revision_id(),
                         context.request_id(), "command."});
  if (!source) return std::unexpected(source.error());
  // Here a value means refusal, the reverse of the lookup above.
  if (auto refused = font_asset_refusal(command.font_asset_id(), context.request_id(),
                                        "command.font_asset_id")) {
    return std::unexpected(*refused);
  }
  return register_candidate(stores, context, *base,
                            {CandidateKind::unicode, "confirm_unicode", "character mapping"});
}

// Commits the candidate `preview_id` of `kind` made on the context's snapshot, which must be the
// current revision.
ChangeOutcome<v2::DtoEditorTextCommitResult> commit_candidate(const EditingStores& stores,
                                                              const v2::OperationContext& context,
                                                              const std::string& preview_id,
                                                              CandidateKind kind,
                                                              const std::string& field) {
  // The field names where the preview id stands in the request, which differs between the two
  // commit methods: inside the command for text, at the top level for unicode.
  auto step = commit_named_candidate(*stores.sessions, *stores.candidates, context, preview_id,
                                     kind, field);
  if (!step) return std::unexpected(step.error());
  return commit_change<v2::DtoEditorTextCommitResult>(*step);
}

}  // namespace

void add_editing_candidates(MethodTable& table, const ChangingStores& changing,
                            std::shared_ptr<SessionStore> sessions,
                            std::shared_ptr<CandidateStore> candidates) {
  // Each handler below captures its own copy of this struct, and with it a share in both stores.
  // They must not capture it by reference, since it ends with this function while the handlers are
  // called later through the table.
  const EditingStores stores{std::move(sessions), std::move(candidates)};
  using Preview = v2::DtoEditorTextPreviewResult;
  using Committed = v2::DtoEditorTextCommitResult;
  add_changing_method<services::EditingService, v2::TextPreviewRequest, Preview>(
      table, "Preview", changing,
      [stores](const v2::TextPreviewRequest& request) { return preview(stores, request); });
  add_changing_method<services::EditingService, v2::DeletePreviewRequest, Preview>(
      table, "PreviewDelete", changing, [stores](const v2::DeletePreviewRequest& request) {
        return preview_delete(stores, request);
      });
  add_changing_method<services::EditingService, v2::UnicodePreviewRequest, Preview>(
      table, "PreviewUnicode", changing, [stores](const v2::UnicodePreviewRequest& request) {
        return preview_unicode(stores, request);
      });
  add_changing_method<services::EditingService, v2::TextCommitRequest, Committed>(
      table, "Commit", changing, [stores](const v2::TextCommitRequest& request) {
        return commit_candidate(stores, request.context(), request.command().preview_id(),
                                CandidateKind::text, "command.preview_id");
      });
  add_changing_method<services::EditingService, v2::UnicodeCommitRequest, Committed>(
      table, "CommitUnicode", changing, [stores](const v2::UnicodeCommitRequest& request) {
        return commit_candidate(stores, request.context(), request.preview_id(),
                                CandidateKind::unicode, "preview_id");
      });
}

}  // namespace wendle::standin
