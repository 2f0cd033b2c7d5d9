#include "standin/engine/editing/text_unit_edit.hpp"

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <vector>

#include "base/utf8.hpp"
#include "standin/engine/assets/resource_assets.hpp"
#include "standin/engine/editing/text_rewrite.hpp"
#include "standin/engine/fonts/builtin_font.hpp"

namespace wendle::standin {
namespace {

namespace v2 = kelvor::sidecar::v2;

// The gap written for a space the font does not carry, in thousandths of an em: a word space.
constexpr double kSpaceGap = 333;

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

DetailedRefusal unsupported(const std::string& request_id, int index, const TextUnit& unit,
                            char32_t character) {
  char description[128];
  const std::string font = unit.font && !unit.font->name().empty() ? unit.font->name() : "";
  std::snprintf(description, sizeof description, "the font %s cannot show U+%04X",
                font.empty() ? "of the text" : font.c_str(), static_cast<unsigned>(character));
  return unusable_text(request_id, index, unit.unit_id, "unsupported_text", description);
}

// The unit's new text as strings of codes, a gap between two where the font has no space.
std::expected<ShowText, char32_t> encoded(const TextUnit& unit, const std::string& text) {
  ShowText show{{std::string()}, kSpaceGap};
  if (!unit.font)
    return std::unexpected(text.empty() ? U'?' : base::utf8_code_points(text).front());
  const auto space = unit.font->code_of(U' ');
  for (char32_t character : base::utf8_code_points(text)) {
    if (character == U' ' && !space) {
      show.strings.emplace_back();
      continue;
    }
    auto code = unit.font->code_of(character);
    if (!code) return std::unexpected(character);
    show.strings.back() += *code;
  }
  return show;
}

// The new text in a library font: its codes, two bytes each, with the characters each glyph
// stands for.
std::expected<ShowText, char32_t> encoded_in(const SfntFont& font, const std::string& text,
                                             GlyphCharacters& used) {
  ShowText show{{std::string()}, kSpaceGap};
  for (char32_t character : base::utf8_code_points(text)) {
    const auto glyph = font.glyph_of(character);
    if (!glyph) {
      if (character != U' ') return std::unexpected(character);
      show.strings.emplace_back();
      continue;
    }
    const std::uint16_t code = font.code(*glyph);
    show.strings.back().push_back(static_cast<char>(code >> 8));
    show.strings.back().push_back(static_cast<char>(code & 0xFF));
    used[*glyph] = std::u32string(1, character);
  }
  return show;
}

DetailedRefusal font_refusal(const std::string& request_id, int index, const TextUnit& unit,
                             std::string description) {
  auto refusal = refused(grpc::StatusCode::INVALID_ARGUMENT, description, "editor_asset_invalid",
                         request_id, index, unit.unit_id);
  refusal.detail.set_public_description(std::move(description));
  return refusal;
}

// The library font an update asks for, read; none when it keeps the unit's own font (no font
// named, or the built-in one, which the engine has no program of).
std::expected<std::optional<FontSwitch>, DetailedRefusal> library_font_of(
    const v2::DtoEditorTextPreviewOperation14& update, const TextUnit& unit,
    const std::string& request_id, int index) {
  if (!update.has_font_asset_id() || update.font_asset_id() == kBuiltinFontAssetId) {
    return std::optional<FontSwitch>();
  }
  auto bytes = library_asset(AssetFolder::fonts, update.font_asset_id());
  if (!bytes) {
    auto refusal =
        refused(bytes.error().error_code(), bytes.error().error_message(),
                bytes.error().error_code() == grpc::StatusCode::NOT_FOUND ? "editor_asset_not_found"
                                                                          : "editor_asset_invalid",
                request_id, index, unit.unit_id);
    return std::unexpected(refusal);
  }
  auto font = SfntFont::read(all_bytes(**bytes));
  if (!font) {
    return std::unexpected(
        font_refusal(request_id, index, unit, "the font file is not one the engine writes in"));
  }
  FontSwitch chosen{update.font_asset_id(), std::move(font), {}, 1};
  if (update.has_font_size() && update.font_size() > 0 && unit.font_size > 0) {
    chosen.size_factor = update.font_size() / unit.font_size;
  }
  return std::optional<FontSwitch>(std::move(chosen));
}

// The rewrite that gives `unit` the text `text`: the codes go to the unit's first show operator,
// its other show operators draw nothing. With a library font, that first operator draws in it.
std::expected<TextObjectRewrite, DetailedRefusal> rewrite_for(
    std::uint32_t page, const TextUnit& unit, const std::string& text,
    std::optional<FontSwitch> font, const std::string& request_id, int index) {
  if (text.find_first_of("\r\n") != std::string::npos) {
    return std::unexpected(unusable_text(request_id, index, unit.unit_id, "text_overflow",
                                         "the text of a unit is one line"));
  }
  auto show = font ? encoded_in(*font->font, text, font->used) : encoded(unit, text);
  if (!show) {
    if (!font) return std::unexpected(unsupported(request_id, index, unit, show.error()));
    char description[128];
    std::snprintf(description, sizeof description, "the font %s cannot show U+%04X",
                  font->font->postscript_name().c_str(), static_cast<unsigned>(show.error()));
    return std::unexpected(
        unusable_text(request_id, index, unit.unit_id, "unsupported_text", description));
  }
  // A " sets spacing as it shows; it keeps one string, so a gap cannot be written there.
  if (show->strings.size() > 1 && unit.first_show_sets_spacing) {
    return std::unexpected(unsupported(request_id, index, unit, U' '));
  }
  TextObjectRewrite rewrite{page, unit.forms, unit.text_object, {}, std::move(font)};
  for (std::size_t at : unit.shows) {
    if (rewrite.shows.size() <= at) rewrite.shows.resize(at + 1);
    rewrite.shows[at] = at == unit.shows.front() ? *show : ShowText{};
  }
  return rewrite;
}

std::string without_spaces(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c != ' ') out.push_back(c);
  }
  return out;
}

// Whether the rewritten unit reads back as `text` in `bytes` (spaces aside: the layout decides
// where a gap reads as one).
bool reads_back(const KeptRevision& edited, std::uint32_t page, const TextUnit& unit,
                const std::string& text) {
  const std::uint32_t pages[] = {page};
  const auto model = page_text_models(edited, pages).front();
  const std::string wanted = without_spaces(text);
  for (const TextUnit& read : model->units) {
    if (read.forms == unit.forms && read.text_object == unit.text_object && !read.shows.empty() &&
        read.shows.front() == unit.shows.front()) {
      return without_spaces(read.text) == wanted;
    }
  }
  // Text of nothing but spaces draws no unit.
  return wanted.empty();
}

struct PlannedEdit {
  std::uint32_t page = 0;
  TextUnit unit;
  std::string text;
  int index = 0;
};

}  // namespace

std::optional<std::pair<std::uint32_t, TextUnit>> find_text_unit(const KeptRevision& revision,
                                                                 std::optional<std::uint32_t> page,
                                                                 const std::string& unit_id) {
  std::vector<std::uint32_t> pages;
  if (page) {
    pages.push_back(*page);
  } else {
    pages.resize(revision.page_count);
    std::iota(pages.begin(), pages.end(), 0u);
  }
  const auto models = page_text_models(revision, pages);
  for (std::size_t i = 0; i < pages.size(); ++i) {
    for (const auto& unit : models[i]->units) {
      if (unit.unit_id == unit_id) return std::pair{pages[i], unit};
    }
  }
  return std::nullopt;
}

std::vector<char32_t> missing_characters(const TextUnit& unit, const std::string& text) {
  std::vector<char32_t> missing;
  for (char32_t character : base::utf8_code_points(text)) {
    if (character == U' ' || character == U'\n' || character == U'\r') continue;
    if (unit.font && unit.font->code_of(character)) continue;
    if (std::find(missing.begin(), missing.end(), character) == missing.end()) {
      missing.push_back(character);
    }
  }
  return missing;
}

std::expected<TextUnitEdits, DetailedRefusal> make_text_unit_edits(
    const KeptRevision& base, const v2::DtoEditorTextPreviewRequestOperationsList& operations,
    const std::string& request_id) {
  // Every unit is found in the base revision, whose ids the batch names; rewriting one text
  // object moves no other, so the rewrites apply one after the other.
  std::vector<TextObjectRewrite> rewrites;
  std::vector<PlannedEdit> planned;
  TextUnitEdits edits{nullptr, true};
  for (int index = 0; index < operations.items_size(); ++index) {
    const auto* update = unit_text_update(operations.items(index));
    if (!update) {
      edits.all_made = false;
      continue;
    }
    if (update->has_page() && update->page() >= base.page_count) {
      return std::unexpected(refused(grpc::StatusCode::OUT_OF_RANGE, "no such page",
                                     "editor_page_out_of_range", request_id, index,
                                     update->target_unit_id()));
    }
    auto unit =
        find_text_unit(base, update->has_page() ? std::optional(update->page()) : std::nullopt,
                       update->target_unit_id());
    if (!unit) {
      return std::unexpected(refused(grpc::StatusCode::NOT_FOUND, "no such text unit",
                                     "editor_source_not_found", request_id, index,
                                     update->target_unit_id()));
    }
    auto font = library_font_of(*update, unit->second, request_id, index);
    if (!font) return std::unexpected(font.error());
    auto rewrite =
        rewrite_for(unit->first, unit->second, update->text(), std::move(*font), request_id, index);
    if (!rewrite) return std::unexpected(rewrite.error());
    rewrites.push_back(std::move(*rewrite));
    planned.push_back({unit->first, std::move(unit->second), update->text(), index});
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
  // A font whose codes read back as other characters than its mapping promised would show the
  // wrong glyphs: such an edit is refused, and nothing is written.
  const KeptRevision edited{stored_content(std::move(bytes)), base.page_count};
  for (const PlannedEdit& edit : planned) {
    if (!reads_back(edited, edit.page, edit.unit, edit.text)) {
      const auto characters = base::utf8_code_points(edit.text);
      return std::unexpected(unsupported(request_id, edit.index, edit.unit,
                                         characters.empty() ? U' ' : characters.front()));
    }
  }
  edits.content = edited.content;
  return edits;
}

}  // namespace wendle::standin
