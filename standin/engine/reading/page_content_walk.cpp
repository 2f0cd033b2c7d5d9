#include "standin/engine/reading/page_content_walk.hpp"

#include <algorithm>
#include <cmath>
#include <exception>
#include <map>
#include <set>

#include "standin/engine/reading/content_operand_walker.hpp"
#include "standin/engine/reading/content_walker.hpp"

namespace wendle::standin {
namespace {

// What q saves and Q restores: the current transformation, the fill colour and the text state.
struct GraphicsState : TextState {
  Matrix ctm;
  std::uint32_t fill = 0;
  int fill_components = 1;  // of the fill colour space: 1 gray, 3 RGB, 4 CMYK, 0 another
};

std::uint8_t channel(double value) {
  return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0, 1.0) * 255));
}

std::uint32_t packed_rgb(double r, double g, double b) {
  return (std::uint32_t{channel(r)} << 16) | (std::uint32_t{channel(g)} << 8) | channel(b);
}

// The colour of `values` in a device space of that many components; none for another count.
std::optional<std::uint32_t> device_colour(const std::vector<double>& values) {
  switch (values.size()) {
    case 1:
      return packed_rgb(values[0], values[0], values[0]);
    case 3:
      return packed_rgb(values[0], values[1], values[2]);
    case 4: {
      const double k = 1 - values[3];
      return packed_rgb((1 - values[0]) * k, (1 - values[1]) * k, (1 - values[2]) * k);
    }
    default:
      return std::nullopt;
  }
}

// Forms nest no deeper than this in real documents; a malformed one may draw itself.
constexpr std::size_t kDeepestForm = 12;

class PageWalker final : public ContentWalker<GraphicsState, ContentOperandWalker> {
 public:
  PageWalker(QPDFPageObjectHelper& page, const PageBox& area, DocumentFonts& fonts, Reader reader)
      : ContentWalker(GraphicsState{}, reader), area_(area), document_fonts_(fonts) {
    Content& content = contents_.emplace_back();
    auto resources = page.getAttribute("/Resources", false);
    if (resources.isDictionary()) {
      content.fonts = resources.getKey("/Font");
      content.xobjects = resources.getKey("/XObject");
    }
  }

  void walk(QPDFPageObjectHelper& page_object) {
    read_content(page_object.getObjectHandle(), ContentOf::page);
  }

  WalkedPage page;

 private:
  // The content being walked: the page's own, or that of a form XObject it draws, with the
  // resources its names refer to.
  struct Content {
    QPDFObjectHandle fonts;
    QPDFObjectHandle xobjects;
    std::map<std::string, std::shared_ptr<const PageFont>> font_cache;
    // The font looked up last, which the strings of a text object mostly draw in.
    const std::string* last_font_name = nullptr;
    const std::shared_ptr<const PageFont>* last_font = nullptr;
    std::size_t text_objects = 0;
    std::size_t dos = 0;
  };

  // One run of strings of a text object drawn on one line in one font.
  struct Segment {
    PlacedRun run;
    bool placed = true;
    std::string font;
    // The start of the run on the baseline, and where its last string ended, in user space.
    std::pair<double, double> line_start{0, 0};
    std::optional<std::pair<double, double>> line_end;
    // Where its last string started, in user space.
    std::pair<double, double> last_start{0, 0};
  };

  // The text object being read.
  struct OpenObject {
    std::size_t text_object = 0;
    std::size_t shows = 0;
    TextSource source;
    std::vector<Segment> segments;
  };

  void take(const std::string& op) override {
    if (take_graphics_state(op)) return;
    if (op == "BT") {
      begin_text();
      open_.emplace();
      open_->text_object = contents_.back().text_objects++;
      open_->source.forms = form_path_;
      open_->source.text_object = open_->text_object;
      ++all_text_objects_;
    } else if (op == "ET") {
      close_object();
    } else if (op == "Do") {
      draw_form();
    } else if (!take_colour(op)) {
      take_text(op);
    }
  }

  bool take_colour(const std::string& op) {
    if (op == "g" || op == "rg" || op == "k") {
      const std::vector<double> values = numbers();
      state_.fill_components = static_cast<int>(values.size());
      if (auto colour = device_colour(values)) state_.fill = *colour;
      return true;
    }
    if (op == "cs") {
      const std::string space = last_name().value_or(std::string());
      state_.fill_components = space == "/DeviceGray"   ? 1
                               : space == "/DeviceRGB"  ? 3
                               : space == "/DeviceCMYK" ? 4
                                                        : 0;
      state_.fill = 0;
      return true;
    }
    if (op == "sc" || op == "scn") {
      const std::vector<double> values = numbers();
      if (static_cast<int>(values.size()) == state_.fill_components) {
        if (auto colour = device_colour(values)) state_.fill = *colour;
      }
      return true;
    }
    return false;
  }

  void take_text(const std::string& op) {
    if (state_.take(op, operands_)) return;
    if (take_text_position(op)) {
      if (op != "T*") set_origin();
    } else if (op == "Tj" || op == "'" || op == "\"" || op == "TJ") {
      show(op);
    }
  }

  // A source's origin is the last position its Td, TD or Tm operands named.
  void set_origin() {
    if (!open_) return;
    open_->source.origin_x = number(2);
    open_->source.origin_y = number(1);
  }

  void show(const std::string& op) {
    if (!open_) return;
    take_show_spacing(op);
    const std::size_t show_index = open_->shows++;
    show_lead_ = 0;
    if (operands_.empty()) return;
    const ContentOperand& last = operands_.back();
    if (op == "TJ" && last.is_array()) {
      for (auto& item : last.items()) {
        if (item.is_string()) {
          draw(item.string(), show_index, op == "\"");
        } else if (item.is_number()) {
          note_word_gap(-item.number());
          show_lead_ -= item.number();
          text_matrix_ = translation(-state_.adjustment(item.number()), 0).times(text_matrix_);
        }
      }
    } else if (op != "TJ" && last.is_string()) {
      draw(last.string(), show_index, op == "\"");
    }
  }

  // A TJ adjustment of a fifth of an em or more, up to three, moves past a space between words,
  // where a kern moves by less and a table's column by more: the run it falls in keeps the
  // narrowest.
  void note_word_gap(double gap) {
    if (gap < 200 || gap > 3000 || open_->segments.empty()) return;
    double& kept = open_->segments.back().run.unit.word_gap;
    if (kept == 0 || gap < kept) kept = gap;
  }

  // Draws the codes of one string operand, as part of show operator `show_index`.
  void draw(const std::string& codes, std::size_t show_index, bool sets_spacing) {
    TextSource& source = open_->source;
    if (source.operands.empty()) {
      source.font_resource = state_.font;
      source.font_size = state_.font_size;
    }
    source.operands.push_back(codes);
    const Matrix to_user = text_matrix_.times(state_.ctm);
    const double size = std::hypot(to_user.c, to_user.d) * state_.font_size;
    const double length = std::hypot(to_user.a, to_user.b);
    const double ux = length > 0 ? to_user.a / length : 1;
    const double uy = length > 0 ? to_user.b / length : 0;
    const auto text_start = to_user.apply(0, state_.rise);
    const auto text_end = to_user.apply(advance_of(codes), state_.rise);
    Segment& segment = segment_for(text_start, text_end, ux, uy, size);
    TextUnit& unit = segment.run.unit;
    if (unit.shows.empty()) {
      unit.first_show_sets_spacing = sets_spacing;
      unit.origin_lead = show_lead_;
    }
    if (unit.shows.empty() || unit.shows.back() != show_index) unit.shows.push_back(show_index);
    const PageFont* font = font_of(segment);
    source.operand_fonts.push_back(segment.run.unit.font);
    if (!font) {
      segment.placed = false;
      return;
    }
    for (std::size_t at = 0; at < codes.size();) {
      const FontCode code = font->code_at(codes, at);
      at += code.length;
      const double glyph = font->width(code) / 1000 * state_.font_size * state_.horizontal_scale;
      const Matrix glyph_to_user = text_matrix_.times(state_.ctm);
      PlacedGlyph placed;
      placed.box = page_box(glyph_to_user, glyph, *font);
      placed.start = to_page_point(glyph_to_user.apply(0, state_.rise));
      placed.end = to_page_point(glyph_to_user.apply(glyph, state_.rise));
      placed.code = code;
      // A single-byte code 32 is a word space, as the text state's word spacing counts it.
      const bool word_space = code.length == 1 && code.code == 32;
      const double advance = state_.advance(font->width(code), word_space);
      const double em = state_.adjustment(1000);
      placed.show = show_index;
      placed.lead = show_lead_;
      placed.advance = em != 0 ? advance / em * 1000 : 0;
      show_lead_ += placed.advance;
      segment.run.glyphs.push_back(placed);
      text_matrix_ = translation(advance, 0).times(text_matrix_);
    }
    segment.line_end = text_matrix_.times(state_.ctm).apply(0, state_.rise);
    segment.last_start = text_start;
  }

  // The segment a string from `start` to `end` belongs to: the current one while the font stays
  // and the string starts on its baseline (within 0.3 of the font size) and not more than an em
  // behind where the segment's last string ended, or it ends about where that string started (the
  // next glyph of a word drawn from its right end leftward, as cairo draws right-to-left script,
  // a glyph a string; a word's gap before it at most half an em), else a new one. A string placed
  // further back on the line (a running head's page number drawn before the title at the line's
  // start) is text of its own to a reader, which reads it apart, and so is one drawn again over
  // the last a little aside (a bold face made by drawing twice).
  Segment& segment_for(std::pair<double, double> start, std::pair<double, double> end, double ux,
                       double uy, double size) {
    auto& segments = open_->segments;
    if (!segments.empty() && segments.back().font == state_.font) {
      const auto& line = segments.back().line_start;
      const double off_line =
          std::abs(ux * (start.second - line.second) - uy * (start.first - line.first));
      const auto& line_end = segments.back().line_end;
      const double behind =
          line_end
              ? -(ux * (start.first - line_end->first) + uy * (start.second - line_end->second))
              : 0;
      const auto& last = segments.back().last_start;
      const double gap_before_last =
          ux * (last.first - end.first) + uy * (last.second - end.second);
      const bool drawn_before_last =
          gap_before_last >= -0.3 * size && gap_before_last <= 0.5 * size;
      if (off_line <= 0.3 * size && (behind <= size || drawn_before_last)) return segments.back();
    }
    Segment& segment = segments.emplace_back();
    segment.font = state_.font;
    segment.line_start = start;
    segment.last_start = start;
    TextUnit& unit = segment.run.unit;
    unit.forms = form_path_;
    unit.text_object = open_->text_object;
    unit.origin_x = start.first - area_.x0;
    unit.origin_y = area_.y1 - start.second;
    unit.direction_x = ux;
    unit.direction_y = -uy;
    unit.font_size = size;
    unit.color = state_.fill;
    unit.character_spacing = state_.char_spacing;
    unit.horizontal_scale = state_.horizontal_scale;
    return segment;
  }

  // The font of resource `name` in the content being walked, when the engine places it.
  const std::shared_ptr<const PageFont>& font_named(const std::string& name) {
    Content& content = contents_.back();
    if (content.last_font_name && *content.last_font_name == name) return *content.last_font;
    auto cached = content.font_cache.find(name);
    if (cached == content.font_cache.end()) {
      std::shared_ptr<const PageFont> read;
      if (content.fonts.isDictionary()) read = document_fonts_.font(content.fonts.getKey(name));
      cached = content.font_cache.emplace(name, std::move(read)).first;
    }
    content.last_font_name = &cached->first;
    content.last_font = &cached->second;
    return cached->second;
  }

  // The segment's font, when the engine places it.
  const PageFont* font_of(Segment& segment) {
    segment.run.unit.font = font_named(segment.font);
    return segment.run.unit.font.get();
  }

  // How far the text position moves along the text space's x axis as `codes` are drawn in the
  // current font (0 where the engine places none).
  double advance_of(const std::string& codes) {
    const PageFont* font = font_named(state_.font).get();
    if (!font) return 0;
    double advance = 0;
    for (std::size_t at = 0; at < codes.size();) {
      const FontCode code = font->code_at(codes, at);
      at += code.length;
      advance += state_.advance(font->width(code), code.length == 1 && code.code == 32);
    }
    return advance;
  }

  std::pair<double, double> to_page_point(std::pair<double, double> user) const {
    return {user.first - area_.x0, area_.y1 - user.second};
  }

  // The box on the page of a glyph `glyph` text units wide at the text matrix's origin.
  PageBox page_box(const Matrix& to_user, double glyph, const PageFont& font) const {
    const double bottom = font.descent() / 1000 * state_.font_size + state_.rise;
    const double top = font.ascent() / 1000 * state_.font_size + state_.rise;
    const std::pair<double, double> corners[] = {to_user.apply(0, bottom),
                                                 to_user.apply(glyph, bottom),
                                                 to_user.apply(glyph, top), to_user.apply(0, top)};
    const auto first = to_page_point(corners[0]);
    PageBox box{first.first, first.second, first.first, first.second};
    for (const auto& corner : corners) {
      const auto point = to_page_point(corner);
      box = box.united({point.first, point.second, point.first, point.second});
    }
    return box;
  }

  void close_object() {
    if (!open_) return;
    // Every text object that draws a string is a source, placed or not: the index of the next
    // one counts it.
    if (!open_->source.operands.empty()) {
      const std::size_t source_index = page.sources.size();
      page.sources.push_back(std::move(open_->source));
      const std::size_t count = open_->segments.size();
      for (std::size_t k = 0; k < count; ++k) {
        Segment& segment = open_->segments[k];
        if (!segment.placed || segment.run.glyphs.empty()) continue;
        segment.run.unit.source_index = source_index;
        segment.run.unit.segment = count == 1 ? std::nullopt : std::optional<std::size_t>(k);
        page.runs.push_back(std::move(segment.run));
      }
    }
    open_.reset();
  }

  // A Do of a form XObject draws the form's content as part of the page: in the current state,
  // its /Matrix applied first, with its own resources (or, without them, those of the content
  // that draws it), its text objects units of the page that know the form they are in.
  void draw_form() {
    Content& here = contents_.back();
    const std::size_t do_index = here.dos++;
    if (open_ || operands_.empty() || !operands_.back().is_name() ||
        !here.xobjects.isDictionary()) {
      return;
    }
    auto form = here.xobjects.getKey(operands_.back().name());
    if (!form.isStream()) return;
    auto dict = form.getDict();
    if (!dict.getKey("/Subtype").isNameAndEquals("/Form")) return;
    const QPDFObjGen id = form.getObjGen();
    if (textless_forms_.contains(id) || forms_drawing_.size() >= kDeepestForm ||
        std::ranges::find(forms_drawing_, id) != forms_drawing_.end()) {
      return;
    }
    Content inner;
    auto resources = dict.getKey("/Resources");
    inner.fonts = resources.isDictionary() ? resources.getKey("/Font") : here.fonts;
    inner.xobjects = resources.isDictionary() ? resources.getKey("/XObject") : here.xobjects;
    const GraphicsState state = state_;
    const std::vector<GraphicsState> saved = saved_;
    auto matrix = dict.getKey("/Matrix");
    if (matrix.isArray() && matrix.getArrayNItems() == 6) {
      double m[6];
      for (int i = 0; i < 6; ++i) {
        auto item = matrix.getArrayItem(i);
        m[i] = item.isNumber() ? item.getNumericValue() : (i == 0 || i == 3 ? 1 : 0);
      }
      state_.ctm = Matrix{m[0], m[1], m[2], m[3], m[4], m[5]}.times(state_.ctm);
    }
    contents_.push_back(std::move(inner));
    form_path_.push_back(do_index);
    forms_drawing_.push_back(id);
    const std::size_t text_objects_before = all_text_objects_;
    operands_.clear();
    // A form whose content does not read draws nothing; the page's other text stays.
    try {
      read_content(form, ContentOf::form);
    } catch (const std::exception&) {
    }
    close_object();
    if (all_text_objects_ == text_objects_before) textless_forms_.insert(id);
    forms_drawing_.pop_back();
    form_path_.pop_back();
    contents_.pop_back();
    state_ = state;
    saved_ = saved;
  }

  PageBox area_;
  DocumentFonts& document_fonts_;
  // The page's content first, then the forms being drawn, innermost last.
  std::vector<Content> contents_;
  std::vector<std::size_t> form_path_;
  std::vector<QPDFObjGen> forms_drawing_;
  // Forms that drew no text object: drawn again, they are not read again.
  std::set<QPDFObjGen> textless_forms_;
  std::size_t all_text_objects_ = 0;
  std::optional<OpenObject> open_;
  // How far the text position has moved since the show operator being read started, in
  // thousandths of an em.
  double show_lead_ = 0;
};

}  // namespace

WalkedPage walk_page_content(QPDFPageObjectHelper& page, const PageBox& area,
                             DocumentFonts& fonts) {
  // Most pages read with the engine's own reader; one it leaves to qpdf is read again whole.
  try {
    PageWalker walker(page, area, fonts, PageWalker::Reader::own);
    walker.walk(page);
    return std::move(walker.page);
  } catch (const ContentLeftToQpdf&) {
  }
  PageWalker walker(page, area, fonts, PageWalker::Reader::qpdf);
  walker.walk(page);
  return std::move(walker.page);
}

}  // namespace wendle::standin
