#include "standin/engine/text_unit_edit.hpp"

#include <cstdio>
#include <numeric>
#include <vector>

#include "standin/engine/page_text_units.hpp"
#include "standin/engine/text_rewrite.hpp"

namespace wendle::standin {
namespace {

namespace v2 = kelvor::sidecar::v2;

const v2::DtoEditorTextPreviewOperation14* unit_text_update(
    const v2::DtoEditorTextPreviewRequestOperationsItemChoice& item) {
  if (!item.has_case_14()) return nullptr;
  const auto& update = item.case_14();
  if (!update.has_target_unit_id() || !update.has_text()) return nullptr;
  return &update;
}

DetailedRefusal refused(grpc::StatusCode code, std::string message, std::string reason,
                        const std::string& request_id, int index, const std::string& unit_id) {
  auto refusal = detailed_refusal(code, std::move(message), std::move(reason), request_id,
                                  "command.operations");
  refusal.detail.set_operation_index(static_cast<std::uint32_t>(index));
  refusal.detail.set_target_id(unit_id);
  return refusal;
}

DetailedRefusal unusable_text(const std::string& request_id, int index, const std::string& unit_id,
                              std::string domain_reason, std::string description) {
  auto refusal = refused(grpc::StatusCode::INVALID_ARGUMENT, description, "editor_request_invalid",
                         request_id, index, unit_id);
  refusal.detail.set_domain_reason(std::move(domain_reason));
  refusal.detail.set_public_description(std::move(description));
  return refusal;
}

// The unit the update names, on its page or, without one, on any page.
std::expected<std::pair<std::uint32_t, TextUnit>, DetailedRefusal> named_unit(
    const KeptRevision& base, const v2::DtoEditorTextPreviewOperation14& update,
    const std::string& request_id, int index) {
  std::vector<std::uint32_t> pages;
  if (update.has_page()) {
    if (update.page() >= base.page_count) {
      return std::unexpected(refused(grpc::StatusCode::OUT_OF_RANGE, "no such page",
                                     "editor_page_out_of_range", request_id, index,
                                     update.target_unit_id()));
    }
    pages.push_back(update.page());
  } else {
    pages.resize(base.page_count);
    std::iota(pages.begin(), pages.end(), 0u);
  }
  auto models = page_text_models(base, pages);
  for (std::size_t i = 0; i < pages.size(); ++i) {
    for (auto& unit : models[i].units) {
      if (unit.unit_id == update.target_unit_id()) return std::pair{pages[i], std::move(unit)};
    }
  }
  return std::unexpected(refused(grpc::StatusCode::NOT_FOUND, "no such text unit",
                                 "editor_source_not_found", request_id, index,
                                 update.target_unit_id()));
}

// The rewrite that gives `unit` the text `text`: the codes go to the unit's first show operator,
// its other show operators draw nothing.
std::expected<TextObjectRewrite, DetailedRefusal> rewrite_for(std::uint32_t page,
                                                              const TextUnit& unit,
                                                              const std::string& text,
                                                              const std::string& request_id,
                                                              int index) {
  if (text.find_first_of("\r\n") != std::string::npos) {
    return std::unexpected(unusable_text(request_id, index, unit.unit_id, "text_overflow",
                                         "the text of a unit is one line"));
  }
  auto codes = unit.font.encode(text);
  if (!codes) {
    char description[96];
    std::snprintf(description, sizeof description, "the font %s cannot show U+%04X",
                  unit.font.name().empty() ? "of the text" : unit.font.name().c_str(),
                  static_cast<unsigned>(codes.error()));
    return std::unexpected(
        unusable_text(request_id, index, unit.unit_id, "unsupported_text", description));
  }
  TextObjectRewrite rewrite{page, unit.text_object, {}};
  for (std::size_t show : unit.shows) {
    if (rewrite.shows.size() <= show) rewrite.shows.resize(show + 1);
    rewrite.shows[show] = show == unit.shows.front() ? *codes : std::string();
  }
  return rewrite;
}

}  // namespace

std::expected<TextUnitEdits, DetailedRefusal> make_text_unit_edits(
    const KeptRevision& base, const v2::DtoEditorTextPreviewRequestOperationsList& operations,
    const std::string& request_id) {
  // Every unit is found in the base revision, whose ids the batch names; rewriting one text
  // object moves no other, so the rewrites apply one after the other.
  std::vector<TextObjectRewrite> rewrites;
  TextUnitEdits edits{std::nullopt, true};
  for (int index = 0; index < operations.items_size(); ++index) {
    const auto* update = unit_text_update(operations.items(index));
    if (!update) {
      edits.all_made = false;
      continue;
    }
    auto unit = named_unit(base, *update, request_id, index);
    if (!unit) return std::unexpected(unit.error());
    auto rewrite = rewrite_for(unit->first, unit->second, update->text(), request_id, index);
    if (!rewrite) return std::unexpected(rewrite.error());
    rewrites.push_back(std::move(*rewrite));
  }
  if (rewrites.empty()) {
    edits.all_made = false;
    return edits;
  }
  std::string bytes = all_bytes(*base.content);
  for (const auto& rewrite : rewrites) {
    auto rewritten = rewrite_text_object(bytes, rewrite);
    if (!rewritten) {
      return std::unexpected(detailed_refusal(grpc::StatusCode::FAILED_PRECONDITION,
                                              "the document cannot be rewritten",
                                              "editor_document_unreadable", request_id));
    }
    bytes = std::move(*rewritten);
  }
  edits.bytes = std::move(bytes);
  return edits;
}

}  // namespace wendle::standin
