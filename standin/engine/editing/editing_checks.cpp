/*
 * Answers questions about planned text edits without changing the session: the stores are taken as
 * const and the bodies write only to their reply. A call first resolves its snapshot through
 * kept_snapshot and stops with that refusal if it fails. The text measure then works on numbers
 * from the request alone, while the update checks look the unit up in the kept revision and
 * compare its font with the new text. The single and the batch check share check_update, so an
 * update gets the same answer either way. The registration at the end binds each body to its
 * method name and message types.
 */
#include "standin/engine/editing/editing_checks.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/sha256.hpp"
#include "base/utf8.hpp"
#include "kelvor/sidecar/v2/editing.pb.h"
#include "standin/engine/editing/editing_font_check.hpp"
#include "standin/engine/editing/source_codes.hpp"
#include "standin/engine/editing/text_unit_edit.hpp"
#include "standin/engine/fonts/library_font_match.hpp"
#include "standin/engine/protocol/error_status.hpp"
#include "standin/engine/protocol/protocol_services.hpp"
#include "standin/engine/reading/editing_source_lookup.hpp"
#include "standin/engine/sessions/snapshot_check.hpp"

namespace wendle::standin {
namespace {

namespace v2 = kelvor::sidecar::v2;

constexpr double kAdvancePerSize = 0.5;
constexpr double kDefaultLineHeight = 1.2;

// Resolves a snapshot to a copy of its kept revision. The page count call comes first because it
// does the checking and carries the refusal; the dereference after it tests nothing itself and
// relies on that call having succeeded for the same two ids.
std::expected<KeptRevision, grpc::Status> kept_snapshot(const SessionStore& sessions,
                                                        const v2::SnapshotRef& snapshot) {
  auto page_count = kept_snapshot_page_count(sessions, snapshot);
  if (!page_count) return std::unexpected(page_count.error());
  return *sessions.kept(snapshot.session_id(), snapshot.artifact_revision_id());
}

grpc::Status invalid(const std::string& field) {
  return refusal(grpc::StatusCode::INVALID_ARGUMENT, "the value is not usable",
                 "editor_request_invalid", {}, field);
}

// NaN and the infinities are refused along with zero and negatives, so the divisions and
// comparisons in preflight work on finite sizes.
bool positive(double value) { return std::isfinite(value) && value > 0; }

// The text's extent in characters: its widest line and its number of lines.
struct TextExtent {
  std::uint32_t widest = 0;
  std::uint32_t lines = 1;
};

// Counts characters, not bytes, and doesn't count the line break itself. "abcd\nab" gives widest 4
// and 2 lines. An empty text is one line of width 0, and a trailing break opens one more empty
// line, so "ab\n" has 2 lines.
TextExtent extent_of(const std::string& text) {
  TextExtent extent;
  std::size_t start = 0;
  for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
    extent.widest = std::max(extent.widest, character_count(text.substr(start, end - start)));
    ++extent.lines;
    start = end + 1;
  }
  // The loop measures a line only when a break ends it, so the last line, or a text with no break
  // at all, is measured here.
  extent.widest = std::max(extent.widest, character_count(text.substr(start)));
  return extent;
}

grpc::Status preflight(const SessionStore& sessions, const v2::TextPreflightRequest& request,
                       v2::TextPreflightReply& reply) {
  auto kept = kept_snapshot(sessions, request.snapshot());
  if (!kept) return kept.error();
  const auto& command = request.command();
  if (command.page() >= kept->page_count) {
    return refusal(grpc::StatusCode::OUT_OF_RANGE, "no such page", "editor_page_out_of_range", {},
                   "command.page");
  }
  const auto& box = command.bbox();
  // The box is read as two corners, items 1 and 2 then items 3 and 4. Corners given in the reverse
  // order make a negative side, which is refused below like an empty box.
  const double box_width = box.item_3() - box.item_1();
  const double box_height = box.item_4() - box.item_2();
  if (!positive(box_width) || !positive(box_height)) return invalid("command.bbox");
  if (!positive(command.font_size())) return invalid("command.font_size");
  // The default stands in only for an absent line height; one given as 0 is refused.
  const double line_height = command.has_line_height() ? command.line_height() : kDefaultLineHeight;
  if (!positive(line_height)) return invalid("command.line_height");
  // The font has to exist in the library, but it plays no part in the measure: two fonts give the
  // same width and height for the same text.
  if (auto refused = font_asset_refusal(command.font_asset_id(), {}, "command.font_asset_id")) {
    return status_of(*refused);
  }

  const TextExtent extent = extent_of(command.text());
  const double size = command.font_size();
  const double width = extent.widest * kAdvancePerSize * size;
  const double height = extent.lines * line_height * size;
  // A text that fills the box exactly still fits. For "abcd\nab" at size 12 with the default line
  // height, the width is 4 * 0.5 * 12 = 24 and the height 2 * 1.2 * 12 = 28.8.
  const bool fits = width <= box_width && height <= box_height;
  reply.set_fits(fits);
  reply.set_width(width);
  reply.set_height(height);
  reply.set_bbox_width(box_width);
  reply.set_bbox_height(box_height);
  // When the text fits, the requested size goes back as it came, without rounding to a half point.
  if (fits) {
    reply.mutable_suggested_font_size()->set_number(size);
    reply.mutable_reason_code()->mutable_null();
    return grpc::Status::OK;
  }
  // Solves the width for the size. An empty text has no width to limit it, so infinity avoids a
  // division by zero and leaves the height to decide.
  const double widest_size = extent.widest == 0 ? std::numeric_limits<double>::infinity()
                                                : box_width / (extent.widest * kAdvancePerSize);
  // Doubling, flooring and halving rounds down to a half point, so the suggestion doesn't outgrow
  // the box. With 4 characters on the widest of 2 lines, line height 1.2 and a box of 20.5 by 40,
  // the width allows 10.25 and the height about 16.67; the smaller becomes floor(20.5) / 2 = 10.
  const double fitting =
      std::floor(std::min(widest_size, box_height / (extent.lines * line_height)) * 2) / 2;
  // A limit under half a point has been floored to 0, which is no usable size, so null is answered
  // instead.
  if (fitting >= 0.5) {
    reply.mutable_suggested_font_size()->set_number(fitting);
  } else {
    reply.mutable_suggested_font_size()->mutable_null();
  }
  reply.mutable_reason_code()->set_text("text_overflow");
  return grpc::Status::OK;
}

void set_ready(v2::DtoEditorSourceTextCheckResult& result) {
  result.set_status("ready");
  result.set_reason_code("source_ready");
  result.set_message("The text can be rewritten.");
}

// The text needs characters neither the unit's font nor any installed font carries: the
// unknown-characters flow writes them in a font of the library instead, the one named as the
// matching font when the library holds one that shows them all.
void set_missing(const std::vector<char32_t>& missing, v2::DtoEditorSourceTextCheckResult& result) {
  result.set_status("unavailable");
  result.set_reason_code("missing_characters");
  result.set_message("The font of the text does not carry every character of the new text.");
  for (char32_t character : missing) {
    std::string text;
    base::append_utf8(text, character);
    result.mutable_missing_characters()->add_items(text);
  }
  // One font is asked for with all the missing characters together. If none shows them all, the
  // matching font is left unset and the result still lists the characters.
  if (auto font = library_font_showing(std::u32string(missing.begin(), missing.end()))) {
    result.mutable_matching_font()->set_asset_id(*font);
  }
}

// One update's answer: the characters of its new text that its unit's font does not carry, or
// ready. An update whose unit is not found is left for the preview to refuse.
void check_update(const KeptRevision& kept, const v2::DtoEditorTextPreviewOperation14& operation,
                  v2::DtoEditorSourceTextCheckResult& result) {
  if (operation.has_target_unit_id() && operation.has_text()) {
    // A page that is absent or past the end is passed on as no page instead of being refused here.
    auto unit = find_text_unit(kept,
                               operation.has_page() && operation.page() < kept.page_count
                                   ? std::optional(operation.page())
                                   : std::nullopt,
                               operation.target_unit_id());
    if (unit) {
      const auto missing = missing_characters(unit->second, operation.text());
      if (!missing.empty()) {
        set_missing(missing, result);
        return;
      }
    }
  }
  // Also reached when the operation names no unit or carries no text, so "ready" means that no
  // missing character was found, not that the preview will accept the update.
  set_ready(result);
}

grpc::Status check_source(const SessionStore& sessions, const v2::SourceCheckRequest& request,
                          v2::DtoEditorSourceTextCheckResult& reply) {
  auto kept = kept_snapshot(sessions, request.snapshot());
  if (!kept) return kept.error();
  // A check against a revision the caller did not confirm would answer for another document.
  const std::string& expected = request.command().expected_revision();
  // The comparison is with the snapshot in the same request, so the detail's actual revision is
  // the snapshot's id and not one looked up in the session.
  if (expected != request.snapshot().artifact_revision_id()) {
    auto detail = error_detail("editor_revision_conflict");
    detail.set_field("command.expected_revision");
    detail.set_expected_revision(expected);
    detail.set_actual_revision(request.snapshot().artifact_revision_id());
    return detailed_status(grpc::StatusCode::FAILED_PRECONDITION,
                           "the expected revision is not the snapshot's", detail);
  }
  check_update(*kept, request.command().operation(), reply);
  return grpc::Status::OK;
}

grpc::Status check_sources(const SessionStore& sessions, const v2::SourceChecksRequest& request,
                           v2::SourceChecksReply& reply) {
  auto kept = kept_snapshot(sessions, request.snapshot());
  if (!kept) return kept.error();
  // The size is tested before any operation is looked at, so a batch of 17 is refused whole, with
  // 17 as the affected count.
  if (request.operations_size() > kMaxCheckedOperations) {
    auto detail = error_detail("editor_request_invalid");
    detail.set_field("operations");
    detail.set_affected_instance_count(static_cast<std::uint32_t>(request.operations_size()));
    return detailed_status(grpc::StatusCode::INVALID_ARGUMENT,
                           "a batch holds at most 16 operations", detail);
  }
  // Each operation adds one result in its turn, so result i answers operation i. The first
  // operation without a kind ends the call with an error that names its index.
  for (int index = 0; index < request.operations_size(); ++index) {
    if (request.operations(index).value_case() ==
        v2::DtoEditorTextPreviewRequestOperationsItemChoice::VALUE_NOT_SET) {
      auto detail = error_detail("editor_request_invalid");
      detail.set_field("operations");
      detail.set_operation_index(static_cast<std::uint32_t>(index));
      return detailed_status(grpc::StatusCode::INVALID_ARGUMENT, "the operation has no kind",
                             detail);
    }
    // Each update is answered as the check of it alone is, so that a replacement names the units
    // it cannot write before it previews the others.
    const auto& operation = request.operations(index);
    auto& result = *reply.add_results();
    // Only this kind is an update of a unit's text; the others have no unit font to check and are
    // answered ready.
    if (operation.has_case_14()) {
      check_update(*kept, operation.case_14(), result);
    } else {
      set_ready(result);
    }
  }
  return grpc::Status::OK;
}

grpc::Status inspect_unicode(const SessionStore& sessions, const v2::UnicodeInspectRequest& request,
                             v2::DtoUnknownUnicodeInspection& reply) {
  const auto& snapshot = request.snapshot();
  auto kept = kept_snapshot(sessions, snapshot);
  if (!kept) return kept.error();
  auto source = find_requested_source(*kept, SourceQuery{request.page(),
                                                         request.source_id(),
                                                         request.source_revision(),
                                                         snapshot.session_id(),
                                                         snapshot.artifact_revision_id(),
                                                         {},
                                                         {}});
  if (!source) return status_of(source.error());
  reply.set_artifact_revision_id(snapshot.artifact_revision_id());
  reply.set_model_revision(sessions.summary(snapshot.session_id())->model_revision());
  reply.set_source_id(source->source_id);
  // The digest is taken over the operands' bytes joined in order with nothing between them. Where
  // one operand ends and the next begins shows only in the codes below, which keep one list per
  // operand.
  std::string operand_bytes;
  for (const auto& operand : source->operands) operand_bytes += operand;
  reply.set_operand_sha256(base::sha256_hex(operand_bytes));
  auto& operands = *reply.mutable_codes_by_operand();
  for (const auto& operand : source_code_texts(*source)) {
    auto& codes = *operands.add_items();
    for (const auto& code : operand) codes.add_items(code);
  }
  return grpc::Status::OK;
}

// Wraps a body as a table entry. The lambda holds its own shared pointer, so the store lives as
// long as the entry does, and the body sees it as const. Request and Reply must match the body's
// parameters.
template <class Request, class Reply, class Body>
void add_check(MethodTable& table, std::shared_ptr<const SessionStore> sessions, const char* method,
               Body body) {
  table.emplace(
      path_of<services::EditingService>(method),
      typed_method<Request, Reply>([sessions, body](const Request& request, Reply& reply) {
        return body(*sessions, request, reply);
      }));
}

}  // namespace

void add_editing_checks(MethodTable& table, std::shared_ptr<const SessionStore> sessions) {
  add_check<v2::TextPreflightRequest, v2::TextPreflightReply>(table, sessions, "Preflight",
                                                              preflight);
  add_check<v2::SourceCheckRequest, v2::DtoEditorSourceTextCheckResult>(
      table, sessions, "CheckSource", check_source);
  add_check<v2::SourceChecksRequest, v2::SourceChecksReply>(table, sessions, "CheckSources",
                                                            check_sources);
  add_check<v2::UnicodeInspectRequest, v2::DtoUnknownUnicodeInspection>(
      table, sessions, "InspectUnicode", inspect_unicode);
}

}  // namespace wendle::standin
