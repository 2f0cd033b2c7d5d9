/*
 * Builds one page's layout from two readings of it: poppler gives the words, and a walk over
 * qpdf's content stream gives images, rules and a count of other painting. The page's frame is
 * worked out first, because the walk needs it to place points on the page as shown and the word
 * colours need its inverse. The walker gathers path pieces until a painting operator judges the
 * whole path at once, then starts afresh. A form is walked by a nested walker that adds to the
 * same collection, so results stay in painting order across forms.
 */
#include "standin/engine/conversion/page_layout.hpp"

#include <poppler/cpp/poppler-page.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>

#include "standin/engine/reading/content_matrix.hpp"
#include "standin/engine/reading/content_walker.hpp"
#include "standin/engine/reading/text_state.hpp"

namespace wendle::standin {
namespace {

// A path segment or rectangle this thin (in points) is a rule.
constexpr double kRuleThickness = 3.0;
// Form XObjects nest at most this deep: deeper ones are drawn by nobody.
constexpr int kDeepestForm = 8;

// Gives nothing unless six numbers stand from `first` on, so a malformed form /Matrix is ignored
// rather than half applied.
std::optional<Matrix> matrix_of(std::vector<QPDFObjectHandle>& operands, std::size_t first) {
  if (operands.size() < first + 6) return std::nullopt;
  std::array<double, 6> values{};
  for (std::size_t i = 0; i < 6; ++i) {
    if (!operands[first + i].isNumber()) return std::nullopt;
    values[i] = operands[first + i].getNumericValue();
  }
  return Matrix{values[0], values[1], values[2], values[3], values[4], values[5]};
}

// Where points of default user space land on the page as shown.
struct PageFrameMap {
  double crop_left = 0;
  double crop_top = 0;
  double width = 0;   // unrotated
  double height = 0;  // unrotated
  int rotation = 0;

  // Moves the origin to the crop box's top-left corner with y downwards, then turns clockwise. On
  // a 600 by 800 page with its crop box at the origin and rotation 90, user point (100, 700)
  // becomes ux 100, uy 100 and lands at (700, 100) of the 800 by 600 page shown.
  std::pair<double, double> shown(double x, double y) const {
    const double ux = x - crop_left;
    const double uy = crop_top - y;
    switch (rotation) {
      case 90:
        return {height - uy, ux};
      case 180:
        return {width - ux, height - uy};
      case 270:
        return {uy, width - ux};
      default:
        return {ux, uy};
    }
  }
  // The inverse for the page as shown: back on the unrotated page (x right, y down).
  std::pair<double, double> unrotated(double x, double y) const {
    // With the same page, (700, 100) gives back (100, 100). The result is still measured from the
    // crop box's corner, not in user space.
    switch (rotation) {
      case 90:
        return {y, height - x};
      case 180:
        return {width - x, height - y};
      case 270:
        return {width - y, x};
      default:
        return {x, y};
    }
  }
  PageBox box_of(const std::vector<std::pair<double, double>>& points) const {
    // Starts inside out so that the first point replaces every edge; an empty list would leave it
    // inside out.
    PageBox box{1e18, 1e18, -1e18, -1e18};
    for (auto [x, y] : points) {
      auto [sx, sy] = shown(x, y);
      box = box.united({sx, sy, sx, sy});
    }
    return box;
  }
};

struct Collected {
  std::vector<PlacedImage> images;
  std::vector<PageBox> rules;
  std::size_t other_paint = 0;
};

// The graphics state a walk for what is painted keeps: the current transformation (the text state
// rides along unread).
struct PaintState : TextState {
  Matrix ctm;
};

PaintState painting_with(const Matrix& ctm) {
  PaintState state;
  state.ctm = ctm;
  return state;
}

// Walks one content stream (the page's, or a form's) for what it paints.
class GraphicsWalker final : public ContentWalker<PaintState> {
 public:
  // The frame and the collection are held by reference and must outlive the walker.
  GraphicsWalker(QPDFObjectHandle resources, Matrix ctm, const PageFrameMap& frame, Collected& out,
                 int depth)
      : ContentWalker(painting_with(ctm)),
        resources_(std::move(resources)),
        frame_(frame),
        out_(out),
        depth_(depth) {}

 private:
  struct Segment {
    std::pair<double, double> from;
    std::pair<double, double> to;
    // Which of the path's subpaths it belongs to (counted from its moves).
    std::size_t subpath = 0;
  };

  const Matrix& ctm() const { return state_.ctm; }

  void take(const std::string& op) override {
    if (take_graphics_state(op)) return;
    if (op == "m") {
      point(false);
    } else if (op == "l") {
      point(true);
    } else if (op == "c" || op == "v" || op == "y") {
      // The curve's points are not followed, so the current point stays behind. That does no harm,
      // because the flag alone keeps the whole path from giving rules.
      curved_ = true;
    } else if (op == "re") {
      rectangle();
    } else if (op == "h") {
      if (!subpath_start_) return;
      segments_.push_back({last_, *subpath_start_, subpaths_});
      last_ = *subpath_start_;
    } else if (op == "f" || op == "F" || op == "f*" || op == "B" || op == "B*" || op == "b" ||
               op == "b*") {
      // Operators that fill and stroke are judged as fills, by the stricter test.
      paint(true);
    } else if (op == "S" || op == "s") {
      paint(false);
    } else if (op == "n") {
      // A path ended without painting, as after setting a clip, must leave nothing for the next
      // paint to count.
      clear_path();
    } else if (op == "sh" || op == "EI") {
      ++out_.other_paint;
    } else if (op == "Do") {
      draw_object();
    }
  }

  void point(bool line) {
    if (operands_.size() < 2 || !operands_[0].isNumber() || !operands_[1].isNumber()) return;
    // Transformed as the point is read, since a matrix change after it must not move points
    // already in the path.
    auto p = ctm().apply(operands_[0].getNumericValue(), operands_[1].getNumericValue());
    if (line) {
      segments_.push_back({last_, p, subpaths_});
    } else {
      subpath_start_ = p;
      ++subpaths_;
    }
    last_ = p;
  }

  void rectangle() {
    if (operands_.size() < 4) return;
    for (auto& operand : operands_)
      if (!operand.isNumber()) return;
    const double x = operands_[0].getNumericValue();
    const double y = operands_[1].getNumericValue();
    const double w = operands_[2].getNumericValue();
    const double h = operands_[3].getNumericValue();
    // All four corners are mapped, so a negative width or height, or a turned matrix, still gives
    // an upright box with ordered edges.
    rectangles_.push_back(frame_.box_of({ctm().apply(x, y), ctm().apply(x + w, y),
                                         ctm().apply(x + w, y + h), ctm().apply(x, y + h)}));
  }

  static bool thin(const PageBox& box) {
    // Only the smaller side counts: 200 by 1 is thin, 200 by 10 is not, and exactly 3 still is.
    return std::min(box.x1 - box.x0, box.y1 - box.y0) <= kRuleThickness;
  }

  // A fill of rectangles that are all thin gives rules; a stroke of straight axis-aligned
  // segments (and rectangles) gives rules too. Anything else is drawing the document leaves out.
  // Filled, segments give rules only where each subpath they close is thin: four lines around a
  // page filled grey are its background, whose edges are no grid.
  void paint(bool fill) {
    bool rules_only = !curved_ && (!fill || thin_subpaths());
    std::vector<PageBox> found;
    for (const PageBox& box : rectangles_) {
      if (fill && !thin(box)) rules_only = false;
      if (fill) {
        found.push_back(box);
        continue;
      }
      // A stroked rectangle becomes its four edges, each of no thickness, so a 100 by 50 table
      // cell gives four rules however large it is.
      found.push_back({box.x0, box.y0, box.x1, box.y0});
      found.push_back({box.x0, box.y1, box.x1, box.y1});
      found.push_back({box.x0, box.y0, box.x0, box.y1});
      found.push_back({box.x1, box.y0, box.x1, box.y1});
    }
    for (const Segment& segment : segments_) {
      const PageBox box = frame_.box_of({segment.from, segment.to});
      // A slanted segment fails here: from (0, 0) to (100, 50) its box is 100 by 50. One such
      // segment turns the whole path into other painting.
      if (!thin(box)) rules_only = false;
      found.push_back(box);
    }
    // All or nothing for each paint: a rejected path adds one to the count however many pieces it
    // has, and an empty path adds nothing.
    if (rules_only && !found.empty()) {
      out_.rules.insert(out_.rules.end(), found.begin(), found.end());
    } else if (!found.empty() || curved_) {
      ++out_.other_paint;
    }
    clear_path();
  }

  // Judges each subpath by the union of its segments' boxes, as every side of an upright outline
  // is thin by itself. Four sides around a 200 by 1 strip unite to a thin box; four around 500 by
  // 700 do not.
  bool thin_subpaths() const {
    std::map<std::size_t, PageBox> boxes;
    for (const Segment& segment : segments_) {
      const PageBox box = frame_.box_of({segment.from, segment.to});
      auto [it, fresh] = boxes.try_emplace(segment.subpath, box);
      if (!fresh) it->second = it->second.united(box);
    }
    return std::all_of(boxes.begin(), boxes.end(),
                       [](const auto& entry) { return thin(entry.second); });
  }

  // The subpath counter runs on, since its numbers need only differ within one path.
  void clear_path() {
    segments_.clear();
    rectangles_.clear();
    subpath_start_.reset();
    curved_ = false;
  }

  void draw_object() {
    if (operands_.empty() || !operands_[0].isName() || !resources_.isDictionary()) return;
    auto objects = resources_.getKey("/XObject");
    if (!objects.isDictionary()) return;
    auto object = objects.getKey(operands_[0].getName());
    if (!object.isStream()) return;
    auto dict = object.getDict();
    if (dict.getKey("/Subtype").isNameAndEquals("/Image")) {
      const Matrix& m = ctm();
      // An image fills the unit square of its space, so the matrix alone sets its place and size:
      // scales of 200 and 100 give a 200 by 100 box.
      out_.images.push_back(PlacedImage{
          object, frame_.box_of({m.apply(0, 0), m.apply(1, 0), m.apply(1, 1), m.apply(0, 1)})});
      return;
    }
    // The page is depth 0, so walks reach depth 8 at most; this also ends a form that draws
    // itself.
    if (!dict.getKey("/Subtype").isNameAndEquals("/Form") || depth_ >= kDeepestForm) return;
    Matrix form_ctm = ctm();
    auto matrix = dict.getKey("/Matrix");
    if (matrix.isArray()) {
      std::vector<QPDFObjectHandle> items = matrix.getArrayAsVector();
      // The form's own matrix acts first, then the one in force where it is drawn.
      if (auto m = matrix_of(items, 0)) form_ctm = m->times(form_ctm);
    }
    auto resources = dict.getKey("/Resources");
    // A form without resources of its own looks names up in those of the content drawing it. The
    // inner walker keeps its own graphics state, so nothing the form sets leaks back.
    GraphicsWalker inner(resources.isDictionary() ? resources : resources_, form_ctm, frame_, out_,
                         depth_ + 1);
    try {
      object.parseAsContents(&inner);
    } catch (const std::exception&) {
      // A form that does not parse draws what it drew up to there.
    }
  }

  QPDFObjectHandle resources_;
  const PageFrameMap& frame_;
  Collected& out_;
  int depth_;
  std::vector<Segment> segments_;
  std::vector<PageBox> rectangles_;
  // Empty until a move starts a subpath, which makes a close before that do nothing.
  std::optional<std::pair<double, double>> subpath_start_;
  std::pair<double, double> last_{0, 0};
  std::size_t subpaths_ = 0;
  bool curved_ = false;
};

PageFrameMap frame_of(QPDFPageObjectHelper& page) {
  PageFrameMap frame;
  auto box = page.getCropBox(false, false);
  // Without a usable crop box the media box serves, and failing both a fixed size, so there is
  // always a frame.
  if (!box.isRectangle()) box = page.getMediaBox(false);
  QPDFObjectHandle::Rectangle r =
      box.isRectangle() ? box.getArrayAsRectangle() : QPDFObjectHandle::Rectangle(0, 0, 595, 842);
  // The corners may be given in either order.
  frame.crop_left = std::min(r.llx, r.urx);
  frame.crop_top = std::max(r.lly, r.ury);
  frame.width = std::abs(r.urx - r.llx);
  frame.height = std::abs(r.ury - r.lly);
  auto rotate = page.getAttribute("/Rotate", false);
  if (rotate.isInteger()) {
    // Brings negative and large angles into 0 to 359: -90 becomes 270 and 450 becomes 90. Anything
    // not a quarter turn, such as 45, counts as unrotated.
    const long long degrees = ((rotate.getIntValue() % 360) + 360) % 360;
    frame.rotation = degrees % 90 == 0 ? static_cast<int>(degrees) : 0;
  }
  return frame;
}

// The fill colour of the engine's text unit under the word's centre (black when none).
std::uint32_t colour_at(const PageTextModel* model, const PageFrameMap& frame, const PageBox& box) {
  if (!model) return 0;
  // The units' boxes are compared on the unrotated page, so the word's centre is turned back
  // first. Where units overlap, the first in the model's order wins.
  auto [x, y] = frame.unrotated((box.x0 + box.x1) / 2, (box.y0 + box.y1) / 2);
  for (const TextUnit& unit : model->units) {
    if (x >= unit.bbox.x0 && x <= unit.bbox.x1 && y >= unit.bbox.y0 && y <= unit.bbox.y1)
      return unit.color;
  }
  return 0;
}

std::vector<LayoutWord> words_of(const poppler::document& decoded, int index,
                                 const PageFrameMap& frame, const PageTextModel* model) {
  std::unique_ptr<poppler::page> page(decoded.create_page(index));
  std::vector<LayoutWord> words;
  if (!page) return words;
  // The font option is needed for the name and size read below.
  for (const poppler::text_box& box : page->text_list(poppler::page::text_list_include_font)) {
    const poppler::byte_array utf8 = box.text().to_utf8();
    LayoutWord word;
    word.text.assign(utf8.begin(), utf8.end());
    if (word.text.empty()) continue;
    const poppler::rectf r = box.bbox();
    word.box = {r.left(), r.top(), r.right(), r.bottom()};
    // The first character's font stands for the whole word. ProgramFamilies::name later finds the
    // font by this name, so both sides must strip the prefix alike.
    word.font = without_subset_prefix(box.get_font_name(0));
    word.size = box.get_font_size();
    word.space_after = box.has_space_after();
    word.rotated = box.rotation() != 0;
    word.color = colour_at(model, frame, word.box);
    words.push_back(std::move(word));
  }
  return words;
}

}  // namespace

std::string without_subset_prefix(const std::string& name) {
  // "ABCDEF+Times" becomes "Times"; a bare "ABCDEF+" is kept, so the name never becomes empty.
  if (name.size() > 7 && name[6] == '+' &&
      std::all_of(name.begin(), name.begin() + 6, [](char c) { return c >= 'A' && c <= 'Z'; }))
    return name.substr(7);
  return name;
}

PageLayout read_page_layout(QPDFPageObjectHelper page, const poppler::document& decoded, int index,
                            const PageTextModel* model) {
  const PageFrameMap frame = frame_of(page);
  PageLayout layout;
  // A quarter turn swaps the sides: 595 by 842 is shown as 842 by 595.
  const bool turned = frame.rotation == 90 || frame.rotation == 270;
  layout.width = turned ? frame.height : frame.width;
  layout.height = turned ? frame.width : frame.height;
  layout.words = words_of(decoded, index, frame, model);
  Collected collected;
  GraphicsWalker walker(page.getAttribute("/Resources", false), Matrix{}, frame, collected, 0);
  try {
    page.parseContents(&walker);
  } catch (const std::exception&) {
    // A page whose content does not parse keeps what it drew before the fault.
  }
  layout.images = std::move(collected.images);
  layout.rules = std::move(collected.rules);
  layout.other_paint = collected.other_paint;
  return layout;
}

}  // namespace wendle::standin
