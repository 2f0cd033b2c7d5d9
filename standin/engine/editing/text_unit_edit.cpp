#include "standin/engine/editing/text_unit_edit.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numeric>
#include <utility>
#include <vector>

#include "base/utf8.hpp"
#include "standin/engine/assets/resource_assets.hpp"
#include "standin/engine/editing/edit_encoding.hpp"
#include "standin/engine/editing/line_room.hpp"
#include "standin/engine/editing/text_rewrite.hpp"
#include "standin/engine/fonts/builtin_font.hpp"
#include "standin/engine/fonts/fallback_fonts.hpp"
#include "standin/engine/fonts/new_text_font.hpp"
#include "standin/engine/fonts/system_cjk_font.hpp"
#include "standin/engine/reading/logical_order.hpp"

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

DetailedRefusal unsupported(const std::string& request_id, int index, const TextUnit& unit,
                            char32_t character) {
  char description[128];
  const std::string font = unit.font && !unit.font->name().empty() ? unit.font->name() : "";
  std::snprintf(description, sizeof description, "the font %s cannot show U+%04X",
                font.empty() ? "of the text" : font.c_str(), static_cast<unsigned>(character));
  return unusable_text(request_id, index, unit.unit_id, "unsupported_text", description);
}

// A character that neither the unit's font (or the one the update names) nor any installed
// font shows.
DetailedRefusal unshown(const std::string& request_id, int index, const TextUnit& unit,
                        char32_t character) {
  return unusable_text(request_id, index, unit.unit_id, "unsupported_text",
                       unshown_character(character));
}

DetailedRefusal font_refusal(const std::string& request_id, int index, const TextUnit& unit,
                             std::string description) {
  auto refusal = refused(grpc::StatusCode::INVALID_ARGUMENT, description, "editor_asset_invalid",
                         request_id, index, unit.unit_id);
  refusal.detail.set_public_description(std::move(description));
  return refusal;
}

// The font an update asks for, read: a library font, or the built-in one (the system's Noto Sans
// CJK SC); none when it keeps the unit's own font (no font named, or the built-in one on a
// system without it).
std::expected<std::optional<FontSwitch>, DetailedRefusal> library_font_of(
    const v2::DtoEditorTextPreviewOperation14& update, const TextUnit& unit,
    const std::string& request_id, int index) {
  if (!update.has_font_asset_id()) return std::optional<FontSwitch>();
  const double size_factor = update.has_font_size() && update.font_size() > 0 && unit.font_size > 0
                                 ? update.font_size() / unit.font_size
                                 : 1;
  if (update.font_asset_id() == kBuiltinFontAssetId) {
    auto builtin = system_cjk_font();
    if (!builtin) return std::optional<FontSwitch>();
    return std::optional<FontSwitch>(
        FontSwitch{std::string(kBuiltinFontAssetId), std::move(builtin), {}, size_factor});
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
  return std::optional<FontSwitch>(
      FontSwitch{update.font_asset_id(), std::move(font), {}, size_factor});
}

double advance_of(const TextUnit& unit, const std::u32string& text);

// Where text `drawn` starts in the unit's first show operator (see `TextUnit::text_start`): where
// the unit's text started, or, in a unit whose text grows back toward the line's start (see
// `grows_backward`), so that it ends where that text ended.
double text_lead(const TextUnit& unit, const std::u32string& drawn) {
  if (!grows_backward(unit)) return unit.text_start;
  return *unit.text_end - advance_of(unit, drawn) / unit.font_size * 1000;
}

// The rewrite that gives `unit` the text `text`: the codes go to the unit's first show operator,
// its other show operators draw nothing. With a font named, that first operator draws in it.
std::expected<TextObjectRewrite, DetailedRefusal> rewrite_for(
    std::uint32_t page, const TextUnit& unit, const std::string& text,
    std::optional<FontSwitch> font, const std::string& request_id, int index) {
  if (text.find_first_of("\r\n") != std::string::npos) {
    return std::unexpected(unusable_text(request_id, index, unit.unit_id, "text_overflow",
                                         "the text of a unit is one line"));
  }
  TextObjectRewrite rewrite{page, unit.forms, unit.text_object, {}, {}};
  std::optional<std::size_t> chosen;
  if (font) {
    rewrite.fonts.push_back(std::move(*font));
    chosen = 0;
  }
  // A unit's text is read in logical order; its glyphs are drawn from the line's start.
  const std::u32string drawn = in_drawn_order(base::utf8_code_points(text));
  auto show = encode_edit(unit, drawn, rewrite.fonts, chosen);
  if (!show && chosen) {
    char description[128];
    std::snprintf(description, sizeof description, "the font %s cannot show U+%04X",
                  rewrite.fonts.front().font->postscript_name().c_str(),
                  static_cast<unsigned>(show.error()));
    return std::unexpected(
        unusable_text(request_id, index, unit.unit_id, "unsupported_text", description));
  }
  if (!show) return std::unexpected(unshown(request_id, index, unit, show.error()));
  // A " sets spacing as it shows; it keeps one string, so a gap cannot be written there.
  if (!show->pieces.empty() && show->pieces.front().strings.size() > 1 &&
      unit.first_show_sets_spacing) {
    return std::unexpected(unsupported(request_id, index, unit, U' '));
  }
  show->lead = text_lead(unit, drawn);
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

// Where a rewritten unit's text stops reading back as written.
struct UnreadText {
  // The first character of the text that does not read back.
  char32_t character = 0;
  // Whether what reads back is the text's start, whole, and only its end is lost: drawn where
  // the unit is not read (past the page's edge), not misread.
  bool lost_end = false;
};

// The units the rewritten `unit` reads as on its page once edited: those of its first show
// operator, `first` of its text object on the edited page, and of its pieces in other fonts,
// which are show operators of their own right after it.
std::vector<const TextUnit*> units_drawn(const PageTextModel& edited, const TextUnit& unit,
                                         std::size_t first, std::size_t pieces) {
  const std::size_t last = first + std::max<std::size_t>(pieces, 1);
  std::vector<const TextUnit*> out;
  for (const TextUnit& read : edited.units) {
    if (read.forms == unit.forms && read.text_object == unit.text_object && !read.shows.empty() &&
        read.shows.front() >= first && read.shows.front() < last) {
      out.push_back(&read);
    }
  }
  return out;
}

// The first character of `text` that the rewritten unit does not read back as on the edited page
// (spaces aside: the layout decides where a gap reads as one); none when it reads back whole.
std::optional<UnreadText> unread_character(const PageTextModel& edited, const TextUnit& unit,
                                           std::size_t first, std::size_t pieces,
                                           const std::string& text) {
  std::string read_text;
  for (const TextUnit* read : units_drawn(edited, unit, first, pieces)) read_text += read->text;
  // Text of nothing but spaces draws no unit.
  const auto wanted = base::utf8_code_points(without_spaces(text));
  const auto got = base::utf8_code_points(without_spaces(read_text));
  if (wanted == got) return std::nullopt;
  const auto [differs, read_to] =
      std::mismatch(wanted.begin(), wanted.end(), got.begin(), got.end());
  if (differs == wanted.end()) return UnreadText{wanted.empty() ? U' ' : wanted.back(), false};
  return UnreadText{*differs, read_to == got.end() && !got.empty()};
}

// The other text objects of the page that draw the unit's strings again at about the same place
// in the same font and size, as a title drawn twice (filled, then stroked, or over a shadow of
// itself a little aside) is: a reader shows their text once, so they give no unit of their own,
// but an edit changes every copy. Each is the unit again in its own text object. "About the
// same place" is as near as a reader takes two copies for one: a tenth of the font size along
// the line, a fifth across it.
std::vector<TextUnit> copies_of(const KeptRevision& revision, std::uint32_t page,
                                const TextUnit& unit) {
  const std::uint32_t pages[] = {page};
  const auto model = page_text_models(revision, pages).front();
  std::vector<TextUnit> out;
  if (unit.source_index >= model->sources.size()) return out;
  const TextSource& own = model->sources[unit.source_index];
  const double along = 0.1 * std::abs(own.font_size);
  const double across = 0.2 * std::abs(own.font_size);
  for (const TextSource& other : model->sources) {
    if (other.forms != own.forms || other.text_object == own.text_object ||
        other.operands != own.operands || other.font_resource != own.font_resource ||
        other.font_size != own.font_size ||
        std::abs(other.origin_x - own.origin_x) > along + 0.01 ||
        std::abs(other.origin_y - own.origin_y) > across + 0.01) {
      continue;
    }
    TextUnit copy = unit;
    copy.text_object = other.text_object;
    out.push_back(std::move(copy));
  }
  return out;
}

// How far `text` reaches along the unit's line from its origin, in points, drawn in the unit's font
// at its size: each character its glyph's advance, a space the font lacks the third of an em that
// stands for it, and any other character it lacks half an em (what a fallback font's glyph about
// takes).
double advance_of(const TextUnit& unit, const std::u32string& text) {
  double thousandths = 0;
  for (std::size_t at = 0; at < text.size();) {
    const auto code = unit.font ? unit.font->code_at(text, at) : std::nullopt;
    if (code && !code->bytes.empty()) {
      thousandths += unit.font->width(unit.font->code_at(code->bytes, 0));
      at += code->length;
      continue;
    }
    thousandths += text[at] == U' ' ? 1000.0 / 3 : 500;
    ++at;
  }
  return thousandths / 1000 * unit.font_size;
}

// Whether `text`, drawn where the unit starts, would end past the edge of the page while the
// unit's own text ends on it: text a reader cannot read back because it is too long for its place.
// The unit's own text is on the page when its box is along its line: drawn with its kerning (a
// logo's letters pulled together), it can take less room than its letters written one after the
// other; across the line its glyphs' box may stand past the page's side (a title turned up along
// the edge, its letters' descent over it) while every letter reads.
bool runs_off_page(const KeptRevision& base, std::uint32_t page, const TextUnit& unit,
                   const std::string& text) {
  const std::uint32_t pages[] = {page};
  const auto model = page_text_models(base, pages).front();
  const auto on_page = [&](double x, double y) {
    return x >= -1 && x <= model->width + 1 && y >= -1 && y <= model->height + 1;
  };
  const auto ends_on_page = [&](const std::u32string& drawn) {
    const double along = advance_of(unit, drawn);
    return on_page(unit.origin_x + unit.direction_x * along,
                   unit.origin_y + unit.direction_y * along);
  };
  const auto within = [](double direction, double low, double high, double extent) {
    return std::abs(direction) < 1e-3 || (low >= -1 && high <= extent + 1);
  };
  const bool drawn_on_page = within(unit.direction_x, unit.bbox.x0, unit.bbox.x1, model->width) &&
                             within(unit.direction_y, unit.bbox.y0, unit.bbox.y1, model->height);
  return (drawn_on_page || ends_on_page(base::utf8_code_points(unit.text))) &&
         !ends_on_page(base::utf8_code_points(text));
}

struct PlannedEdit {
  std::uint32_t page = 0;
  TextUnit unit;
  std::string text;
  int index = 0;
  std::size_t pieces = 1;
  // A copy a reader shows no text of (see copies_of) is not read back.
  bool read_back = true;
  // Whether text longer than its room is narrowed to fit it, rather than refused.
  bool shrink = false;
  // How far back the text position moves after the new text (see `ShowText::trail`), as written:
  // in the horizontal scale the text is drawn with, narrowed or not.
  double trail = 0;
  // What its text is narrowed to, of its width (see narrowed_to_fit).
  double narrowed = 1;
  // The show operator of its text object that draws its first piece on the edited page: its own,
  // past the further pieces of the edits before it in the object, which are show operators the
  // base did not have.
  std::size_t show = 0;
  // Its place among the edits of its text object, in the order the object draws them.
  std::size_t rank = 0;
};

// The round of room checks an edit's room is checked in (see make_text_unit_edits): text that
// reads left to right its rank, each run drawn on from where the edits before it, put back in
// place, leave it; text that grows back in the first, its followers stepped back at once.
std::size_t round_of(const PlannedEdit& edit) { return grows_backward(edit.unit) ? 0 : edit.rank; }

std::shared_ptr<const PageTextModel> page_model(const KeptRevision& revision, std::uint32_t page) {
  const std::uint32_t pages[] = {page};
  return page_text_models(revision, pages).front();
}

// Where the edited text starts along its line and how far it reaches.
struct DrawnExtent {
  double start = 0;
  double reach = 0;
};

// A unit's text ends at its last glyph, but spaces typed after it still move the text position
// on: what the content draws next from there (the next run of a line cairo writes in one text
// object) starts past them, and so they count as room the text takes. Text that grows back toward
// its line's start starts where its glyphs end, which is where the unit's text ended.
std::optional<DrawnExtent> drawn_extent(const PageTextModel& edited, const PlannedEdit& edit) {
  const auto drawn = units_drawn(edited, edit.unit, edit.show, edit.pieces);
  if (drawn.empty()) return std::nullopt;
  const bool backward = grows_backward(edit.unit);
  DrawnExtent extent{backward
                         ? std::numeric_limits<double>::infinity()
                         : place_ahead(edit.unit, drawn.front()->origin_x, drawn.front()->origin_y),
                     -std::numeric_limits<double>::infinity()};
  for (const TextUnit* unit : drawn) {
    if (backward) extent.start = std::min(extent.start, start_ahead(edit.unit, unit->bbox));
    extent.reach = std::max(extent.reach, reach_ahead(edit.unit, unit->bbox));
  }
  const std::size_t kept = edit.text.find_last_not_of(' ');
  const std::size_t trailing = kept == std::string::npos ? 0 : edit.text.size() - kept - 1;
  const TextUnit& last = *drawn.back();
  if (trailing > 0 && !last.text.ends_with(' ')) {
    extent.reach += advance_of(edit.unit, std::u32string(trailing, U' ')) * last.horizontal_scale;
  }
  return extent;
}

// How far past its room an edited text may reach, in ems: less than the side bearings of a
// glyph, so no ink stands over the next text's.
constexpr double kRoomSlack = 0.02;

// The gap between two words, in ems, wider than what readers take for one (poppler a tenth of an
// em, the engine's own reading 0.15 em).
constexpr double kWordGap = 0.2;

DetailedRefusal overflow_refusal(const std::string& request_id, const PlannedEdit& edit,
                                 const DrawnExtent& extent, const LineRoom& room,
                                 std::optional<double> narrowest) {
  const double needed = extent.reach - extent.start;
  const double has = std::max(0.0, room.limit - extent.start);
  char description[256];
  int length = std::snprintf(description, sizeof description,
                             "the text needs %.1f pt of its line but has %.1f pt up to %s", needed,
                             has, room.next_text ? "the next text" : "the edge of the page");
  if (narrowest && length > 0 && static_cast<std::size_t>(length) < sizeof description) {
    std::snprintf(description + length, sizeof description - length,
                  ", narrowed to %.0f %% still %.1f pt", *narrowest * 100, needed * *narrowest);
  }
  return unusable_text(request_id, edit.index, edit.unit.unit_id, "text_overflow", description);
}

// The rewrite of `edit`'s text object, one a text object (see add_rewrite), and the show in it
// that draws `edit`'s text; none where it writes none.
std::pair<TextObjectRewrite*, ShowText*> show_of(std::vector<TextObjectRewrite>& rewrites,
                                                 const PlannedEdit& edit) {
  for (auto& rewrite : rewrites) {
    if (rewrite.page != edit.page || rewrite.forms != edit.unit.forms ||
        rewrite.text_object != edit.unit.text_object) {
      continue;
    }
    const std::size_t at = edit.unit.shows.front();
    if (at < rewrite.shows.size() && rewrite.shows[at]) return {&rewrite, &*rewrite.shows[at]};
  }
  return {nullptr, nullptr};
}

// Makes the show that draws `edit`'s text, and those of its copies, draw it narrowed.
void narrow(std::vector<TextObjectRewrite>& rewrites, std::vector<PlannedEdit>& planned, int index,
            ShowText::Narrowing narrowing) {
  for (PlannedEdit& edit : planned) {
    if (edit.index != index) continue;
    const double narrowed = narrowing.percent / narrowing.restored_percent;
    // Horizontal scaling narrows the trail as well: written that much wider, it steps back as far.
    edit.trail *= edit.narrowed / narrowed;
    edit.narrowed = narrowed;
    const auto [rewrite, show] = show_of(rewrites, edit);
    if (!show) continue;
    show->narrowing = narrowing;
    show->trail = edit.trail;
    // Text that grows back, drawn to end where the unit's text ended, starts further on narrowed,
    // the lead narrowed with it, to end there still.
    if (grows_backward(edit.unit)) {
      const double widening = narrowing.restored_percent / narrowing.percent;
      const std::u32string drawn = in_drawn_order(base::utf8_code_points(edit.text));
      show->lead = text_lead(edit.unit, drawn) + *edit.unit.text_end * (widening - 1);
    }
  }
}

// Adds `rewrite` to the rewrites: one per text object, so that two edits of one object are made
// in one pass over its operators.
void add_rewrite(std::vector<TextObjectRewrite>& rewrites, TextObjectRewrite rewrite) {
  for (auto& kept : rewrites) {
    if (kept.page != rewrite.page || kept.forms != rewrite.forms ||
        kept.text_object != rewrite.text_object) {
      continue;
    }
    const std::size_t offset = kept.fonts.size();
    for (auto& font : rewrite.fonts) kept.fonts.push_back(std::move(font));
    if (kept.shows.size() < rewrite.shows.size()) kept.shows.resize(rewrite.shows.size());
    for (std::size_t at = 0; at < rewrite.shows.size(); ++at) {
      if (!rewrite.shows[at]) continue;
      for (auto& piece : rewrite.shows[at]->pieces) {
        if (piece.font) *piece.font += offset;
      }
      kept.shows[at] = std::move(rewrite.shows[at]);
    }
    return;
  }
  rewrites.push_back(std::move(rewrite));
}

// The first unit `model` reads from what the text object of `unit` draws after the unit's own
// show operators.
const TextUnit* follower_of(const PageTextModel& model, const TextUnit& unit) {
  const TextUnit* out = nullptr;
  for (const TextUnit& other : model.units) {
    if (other.forms != unit.forms || other.text_object != unit.text_object || other.shows.empty() ||
        other.shows.front() <= unit.shows.back()) {
      continue;
    }
    if (!out || other.shows.front() < out->shows.front()) out = &other;
  }
  return out;
}

// A thousandth of an em of the trail of `show`, in points along the line: at the size its last
// piece is drawn in (a font switch's own) and the horizontal scale (narrowed, the narrowed one).
double adjustment_unit(const PlannedEdit& edit, const TextObjectRewrite& rewrite,
                       const ShowText& show) {
  double size = edit.unit.font_size;
  if (!show.pieces.empty() && show.pieces.back().font &&
      *show.pieces.back().font < rewrite.fonts.size()) {
    size *= rewrite.fonts[*show.pieces.back().font].size_factor;
  }
  return size * edit.unit.horizontal_scale * edit.narrowed / 1000;
}

// How many more show operators than the base the rewrites draw in `edit`'s text object before its
// show operator `show`: the further pieces of each edit there, show operators of their own.
std::size_t shows_added_before(const std::vector<PlannedEdit>& planned, const PlannedEdit& edit,
                               std::size_t show) {
  std::size_t added = 0;
  for (const PlannedEdit& other : planned) {
    if (other.page == edit.page && other.unit.forms == edit.unit.forms &&
        other.unit.text_object == edit.unit.text_object && other.unit.shows.front() < show) {
      added += std::max<std::size_t>(other.pieces, 1) - 1;
    }
  }
  return added;
}

// The unit `model` reads from the show operator `show` of the text object of `unit` on.
const TextUnit* unit_at_show(const PageTextModel& model, const TextUnit& unit, std::size_t show) {
  for (const TextUnit& other : model.units) {
    if (other.forms == unit.forms && other.text_object == unit.text_object &&
        !other.shows.empty() && other.shows.front() == show) {
      return &other;
    }
  }
  return nullptr;
}

// Where the first show operator of `unit` starts along the line of `line`: a run that is edited
// too opens its operator with another lead than it had, which moves its origin but not what
// drew the text position there.
double show_start_along(const TextUnit& line, const TextUnit& unit) {
  const double lead = unit.origin_lead / 1000 * unit.font_size * unit.horizontal_scale;
  return place_along(line, unit.origin_x, unit.origin_y) - lead;
}

// How many of the edits are of `edit`'s text object, itself among them.
std::size_t edits_in_text_object(const std::vector<PlannedEdit>& planned, const PlannedEdit& edit) {
  return static_cast<std::size_t>(std::ranges::count_if(planned, [&](const PlannedEdit& other) {
    return other.page == edit.page && other.unit.forms == edit.unit.forms &&
           other.unit.text_object == edit.unit.text_object;
  }));
}

// A layout that draws a line in one text object draws each run on from where the one before left
// the text position (cairo's). An edit that changes a run's length would move the rest of the
// line with it, and a right-to-left run, which such a layout draws from its far end back so that
// its text position ends at its left, drawn from the left as an edit draws it, would push the rest
// of the line over it. For each edit that grows back, and each other of a rank below `kept_rank`
// (see PlannedEdit::rank), the trail that steps the text position back to
// where the run left it, from how far the next run of the rewritten page moved: it adds to the
// trail the rewrite already has, so that measured again it only puts right what is left. True
// when it changed one. Text that reads left to right moves what follows it until its room is
// checked: a longer text is then read apart from the run after it, never drawn over it.
bool keep_followers_in_place(std::vector<TextObjectRewrite>& rewrites,
                             std::vector<PlannedEdit>& planned, const KeptRevision& base,
                             const KeptRevision& edited, std::size_t kept_rank) {
  bool set = false;
  for (PlannedEdit& edit : planned) {
    if (!grows_backward(edit.unit) && edit.rank >= kept_rank) continue;
    const auto base_model = page_model(base, edit.page);
    const TextUnit* before = follower_of(*base_model, edit.unit);
    if (!before) continue;
    // Each further piece of the edits before it is a show operator the base did not have.
    const std::size_t follows_at =
        before->shows.front() + shows_added_before(planned, edit, before->shows.front());
    const auto model = page_model(edited, edit.page);
    const TextUnit* after = unit_at_show(*model, edit.unit, follows_at);
    if (!after) continue;
    const double moved = show_start_along(edit.unit, *after) - show_start_along(edit.unit, *before);
    if (std::abs(moved) < 0.01) continue;
    const auto [rewrite, show] = show_of(rewrites, edit);
    if (!show) continue;
    const double unit = adjustment_unit(edit, *rewrite, *show);
    if (unit <= 0) continue;
    edit.trail += moved / unit;
    show->trail = edit.trail;
    set = true;
  }
  return set;
}

// The base revision with every rewrite made.
std::expected<KeptRevision, DetailedRefusal> rewritten(
    const KeptRevision& base, const std::vector<TextObjectRewrite>& rewrites,
    const std::string& request_id) {
  std::string bytes = all_bytes(*base.content);
  for (const auto& rewrite : rewrites) {
    auto made = rewrite_text_object(bytes, rewrite);
    if (!made) {
      return std::unexpected(detailed_refusal(grpc::StatusCode::FAILED_PRECONDITION,
                                              "the document cannot be rewritten",
                                              "editor_document_unreadable", request_id));
    }
    bytes = std::move(*made);
  }
  return KeptRevision{stored_content(std::move(bytes)), base.page_count};
}

// `edited`, the base revision with every rewrite made, made again with the runs after each edited
// one of a rank below `kept_rank` where they stood (see keep_followers_in_place). A run after two
// edits of its text object moves with both, and the first pass steps it back for both, once in each
// trail: each further pass puts back what the one before stepped back too far, one pass for each
// edit of a text object.
std::expected<KeptRevision, DetailedRefusal> with_followers_in_place(
    const KeptRevision& base, std::vector<TextObjectRewrite>& rewrites,
    std::vector<PlannedEdit>& planned, KeptRevision edited, std::size_t kept_rank,
    const std::string& request_id) {
  std::size_t passes = 0;
  for (const PlannedEdit& edit : planned)
    passes = std::max(passes, edits_in_text_object(planned, edit));
  for (std::size_t pass = 0;
       pass < passes && keep_followers_in_place(rewrites, planned, base, edited, kept_rank);
       ++pass) {
    auto again = rewritten(base, rewrites, request_id);
    if (!again) return again;
    edited = std::move(*again);
  }
  return edited;
}

// Where `edit`'s text stands as the engine writes it, each glyph its advance (see advance_of): for
// text that does not read back, whose boxes on the edited page are not its own (drawn over the
// next text, a reader may take its letters and that text's for one word).
// Narrowed, it starts as far on (and a text that grows back ends where it ended).
DrawnExtent written_extent(const PlannedEdit& edit) {
  const TextUnit& unit = edit.unit;
  const std::u32string drawn = in_drawn_order(base::utf8_code_points(edit.text));
  const double scale = unit.horizontal_scale * edit.narrowed;
  const double width = advance_of(unit, drawn) * scale;
  if (grows_backward(unit)) {
    const double end = *unit.text_end / 1000 * unit.font_size * unit.horizontal_scale;
    return DrawnExtent{-end, width - end};
  }
  const double start = text_lead(unit, drawn) / 1000 * unit.font_size * scale;
  return DrawnExtent{start, start + width};
}

// An edited text that reaches past its room on the line.
struct Overflow {
  const PlannedEdit* edit = nullptr;
  LineRoom room;
  DrawnExtent extent;
};

// The edits of round `round` (see round_of) that reach past their room on the line.
std::vector<Overflow> overflows(const KeptRevision& base, const KeptRevision& edited,
                                const std::vector<PlannedEdit>& planned, std::size_t round) {
  std::vector<Overflow> out;
  for (const PlannedEdit& edit : planned) {
    if (!edit.read_back || round_of(edit) != round) continue;
    const auto model = page_model(edited, edit.page);
    const auto extent = unread_character(*model, edit.unit, edit.show, edit.pieces, edit.text)
                            ? std::optional(written_extent(edit))
                            : drawn_extent(*model, edit);
    if (!extent) continue;
    LineRoom room = line_room(*page_model(base, edit.page), edit.unit);
    // A text that ends in a letter keeps the gap that stood before the next text, up to a word
    // space: drawn up to the next text's first letter, a reader takes the two for one word.
    if (room.next_text && !edit.text.ends_with(' ')) {
      room.limit -= std::min(room.limit - room.reach, kWordGap * std::abs(edit.unit.font_size));
    }
    const double slack = kRoomSlack * std::abs(edit.unit.font_size);
    if (extent->reach > room.limit + slack) out.push_back({&edit, room, *extent});
  }
  return out;
}

// A font whose codes read back as other characters than its mapping promised would show the
// wrong glyphs: the refusal of the first edit of round `round` that does not read back as asked,
// if one does not.
// An edit too long for its room (`crowded`) is refused or narrowed for that, whatever it reads.
std::optional<DetailedRefusal> unread_refusal(const KeptRevision& base, const KeptRevision& edited,
                                              const std::vector<PlannedEdit>& planned,
                                              const std::vector<Overflow>& crowded,
                                              std::size_t round, const std::string& request_id) {
  for (const PlannedEdit& edit : planned) {
    if (!edit.read_back || round_of(edit) != round) continue;
    if (std::ranges::any_of(crowded, [&](const Overflow& o) { return o.edit == &edit; })) continue;
    const auto model = page_model(edited, edit.page);
    if (auto unread = unread_character(*model, edit.unit, edit.show, edit.pieces, edit.text)) {
      // Text past the page's edge does not read back for its length, not for its characters: so
      // too a text whose start reads back whole, such as a line whose word spacing widens each
      // space the edit writes.
      if (unread->lost_end || runs_off_page(base, edit.page, edit.unit, edit.text)) {
        return unusable_text(request_id, edit.index, edit.unit.unit_id, "text_overflow",
                             "the text runs past the edge of the page");
      }
      return unsupported(request_id, edit.index, edit.unit, unread->character);
    }
  }
  return std::nullopt;
}

// The rewrites with every overflowing text that may be narrowed narrowed to end where its room
// ends, and what each was narrowed to; the refusal of the first that may not, or that would
// still overflow at the narrowest scale.
std::expected<std::vector<NarrowedEdit>, DetailedRefusal> narrowed_to_fit(
    std::vector<TextObjectRewrite>& rewrites, std::vector<PlannedEdit>& planned,
    const std::vector<Overflow>& found, const std::string& request_id) {
  std::vector<NarrowedEdit> out;
  for (const Overflow& overflow : found) {
    const PlannedEdit& edit = *overflow.edit;
    const double needed = overflow.extent.reach - overflow.extent.start;
    const double room = overflow.room.limit - overflow.extent.start;
    const double scale = needed > 0 && room > 0 ? room / needed : 0;
    if (!edit.shrink || edit.unit.horizontal_scale <= 0 || scale < kNarrowestScale) {
      return std::unexpected(
          overflow_refusal(request_id, edit, overflow.extent, overflow.room,
                           edit.shrink ? std::optional(kNarrowestScale) : std::nullopt));
    }
    const double before = edit.unit.horizontal_scale * 100;
    // Rounded down, so that the narrowed text ends within its room.
    const double percent = std::floor(before * scale * 100) / 100;
    narrow(rewrites, planned, edit.index, {percent, before});
    out.push_back({edit.index, needed, needed * percent / before, percent / before * 100});
  }
  return out;
}

// `edited` with the edits of round `round` checked in their room: the refusal of one that does not
// read back or may not be narrowed to fit, or the revision with those that overflow narrowed
// (noted in `edits`) and written again.
std::expected<KeptRevision, DetailedRefusal> fitted(const KeptRevision& base,
                                                    std::vector<TextObjectRewrite>& rewrites,
                                                    std::vector<PlannedEdit>& planned,
                                                    KeptRevision edited, std::size_t round,
                                                    const std::string& request_id,
                                                    TextUnitEdits& edits) {
  const auto found = overflows(base, edited, planned, round);
  if (auto refusal = unread_refusal(base, edited, planned, found, round, request_id)) {
    return std::unexpected(*refusal);
  }
  if (found.empty()) return edited;
  // Text longer than its room is written again narrowed, and checked again as written.
  auto narrowed = narrowed_to_fit(rewrites, planned, found, request_id);
  if (!narrowed) return std::unexpected(narrowed.error());
  auto again = rewritten(base, rewrites, request_id);
  if (!again) return again;
  const auto still = overflows(base, *again, planned, round);
  if (auto refusal = unread_refusal(base, *again, planned, still, round, request_id)) {
    return std::unexpected(*refusal);
  }
  if (!still.empty()) {
    const Overflow& overflow = still.front();
    return std::unexpected(overflow_refusal(request_id, *overflow.edit, overflow.extent,
                                            overflow.room, kNarrowestScale));
  }
  for (auto& made : *narrowed) edits.narrowed.push_back(std::move(made));
  return again;
}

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
  std::optional<std::pair<std::uint32_t, TextUnit>> found;
  visit_page_text_models(revision, pages, [&](std::uint32_t number, const PageTextModel& model) {
    for (const auto& unit : model.units) {
      if (unit.unit_id == unit_id) {
        found = std::pair{number, unit};
        return false;
      }
    }
    return true;
  });
  return found;
}

std::vector<char32_t> missing_characters(const TextUnit& unit, const std::string& text) {
  std::vector<char32_t> missing;
  const std::u32string characters = base::utf8_code_points(text);
  const std::u32string shown = base::utf8_code_points(unit.text);
  // A character the unit shows from a code of its own is written in that code again.
  auto read = [&](char32_t character) {
    for (std::size_t i = 0; i < shown.size() && i < unit.character_codes.size(); ++i) {
      if (shown[i] == character && unit.character_codes[i].length > 0) return true;
    }
    return false;
  };
  for (std::size_t at = 0; at < characters.size();) {
    const char32_t character = characters[at];
    const auto code = unit.font ? unit.font->code_at(characters, at) : std::nullopt;
    at += code ? code->length : 1;
    if (code || character == U' ' || character == U'\n' || character == U'\r') continue;
    if (read(character)) continue;
    // An installed font that looks like the unit's shows what its font lacks.
    if (fallback_font(std::u32string(1, character), unit.font ? unit.font->look() : FontLook{},
                      unit.font ? std::string_view(unit.font->name()) : ""))
      continue;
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
  // object moves no other, so the rewrites (one a text object) apply one after the other.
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
    auto copies = copies_of(base, unit->first, unit->second);
    copies.insert(copies.begin(), std::move(unit->second));
    for (std::size_t k = 0; k < copies.size(); ++k) {
      TextUnit& copy = copies[k];
      auto rewrite = rewrite_for(unit->first, copy, update->text(), *font, request_id, index);
      if (!rewrite) return std::unexpected(rewrite.error());
      const auto& first = rewrite->shows[copy.shows.front()];
      const std::size_t pieces = first ? first->pieces.size() : 1;
      add_rewrite(rewrites, std::move(*rewrite));
      planned.push_back({unit->first, std::move(copy), update->text(), index, pieces, k == 0,
                         update->has_overflow() && update->overflow() == "shrink_to_fit"});
    }
  }
  if (rewrites.empty()) {
    edits.all_made = false;
    return edits;
  }
  for (PlannedEdit& edit : planned) {
    edit.show =
        edit.unit.shows.front() + shows_added_before(planned, edit, edit.unit.shows.front());
  }
  std::size_t rounds = 1;
  for (PlannedEdit& edit : planned) {
    edit.rank = static_cast<std::size_t>(std::ranges::count_if(planned, [&](const PlannedEdit& o) {
      return o.page == edit.page && o.unit.forms == edit.unit.forms &&
             o.unit.text_object == edit.unit.text_object &&
             o.unit.shows.front() < edit.unit.shows.front();
    }));
    rounds = std::max(rounds, edit.rank + 1);
  }
  // The rooms are checked in rounds, one for each edit of a text object: in each, the runs after
  // the edits checked before stand where they stood, and those after a text that reads left to
  // right and is checked now are drawn on from where the new text ends, so that a text longer
  // than its room is read apart from them, never drawn over them. A text that grows back has them
  // stepped back at once, which would draw them over it.
  auto edited = rewritten(base, rewrites, request_id);
  for (std::size_t round = 0; edited && round < rounds; ++round) {
    edited = with_followers_in_place(base, rewrites, planned, *edited, round, request_id);
    if (edited) edited = fitted(base, rewrites, planned, *edited, round, request_id, edits);
  }
  if (!edited) return std::unexpected(edited.error());
  // Within its room, the rest of the line is put back where it stood.
  edited = with_followers_in_place(base, rewrites, planned, *edited, rounds, request_id);
  if (!edited) return std::unexpected(edited.error());
  edits.content = edited->content;
  return edits;
}

}  // namespace wendle::standin
