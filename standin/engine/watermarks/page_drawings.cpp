#include "standin/engine/watermarks/page_drawings.hpp"

#include <algorithm>
#include <cmath>
#include <exception>
#include <map>
#include <numbers>
#include <qpdf/Pl_Buffer.hh>
#include <set>
#include <string_view>

#include "base/sha256.hpp"
#include "base/utf8.hpp"
#include "standin/engine/reading/content_number.hpp"
#include "standin/engine/reading/content_walker.hpp"

namespace wendle::standin {

namespace {

double cross(PagePoint origin, PagePoint a, PagePoint b) {
  return (a.first - origin.first) * (b.second - origin.second) -
         (a.second - origin.second) * (b.first - origin.first);
}

}  // namespace

double PageQuad::area() const { return std::abs(cross(corners[0], corners[1], corners[3])); }

bool PageQuad::holds(PagePoint point) const {
  bool below = false;
  bool above = false;
  for (std::size_t i = 0; i < corners.size(); ++i) {
    const double side = cross(corners[i], corners[(i + 1) % corners.size()], point);
    below = below || side < 0;
    above = above || side > 0;
  }
  return !(below && above);
}

PagePoint PageQuad::centre() const {
  PagePoint sum{0, 0};
  for (const PagePoint& corner : corners) {
    sum.first += corner.first / 4;
    sum.second += corner.second / 4;
  }
  return sum;
}

PageBox PageQuad::box() const {
  PageBox out{corners[0].first, corners[0].second, corners[0].first, corners[0].second};
  for (const PagePoint& corner : corners)
    out = out.united({corner.first, corner.second, corner.first, corner.second});
  return out;
}

namespace {

// Forms and patterns inside forms and patterns deeper than this are not read.
constexpr int kDeepestNesting = 8;
// A TJ gap of at least this many thousandths of an em reads as a space between words.
constexpr double kWordGap = 200;

double degrees(double y, double x) { return std::atan2(y, x) * 180 / std::numbers::pi; }

double luma(double red, double green, double blue) {
  return 0.3 * red + 0.59 * green + 0.11 * blue;
}

// How a colour space gives its colours' lightness.
enum class Space { gray, rgb, cmyk, separation, pattern, unknown };

// The lightness of the colour `values` in `space`; none in a space the walk does not read.
std::optional<double> lightness_of(Space space, const std::vector<double>& values) {
  const auto unit = [](double value) { return std::clamp(value, 0.0, 1.0); };
  if (space == Space::gray && values.size() == 1) return unit(values[0]);
  if (space == Space::rgb && values.size() == 3)
    return luma(unit(values[0]), unit(values[1]), unit(values[2]));
  if (space == Space::cmyk && values.size() == 4) {
    const double white = 1 - unit(values[3]);
    return luma((1 - unit(values[0])) * white, (1 - unit(values[1])) * white,
                (1 - unit(values[2])) * white);
  }
  if (space == Space::separation && values.size() == 1) return 1 - unit(values[0]);
  return std::nullopt;
}

// What q saves and Q restores, as far as the analysis reads it.
struct DrawState : TextState {
  Matrix ctm;
  double fill_alpha = 1;
  double stroke_alpha = 1;
  bool soft_masked = false;
  Space fill_space = Space::gray;
  Space stroke_space = Space::gray;
  double fill_lightness = 0;
  double stroke_lightness = 0;
  std::optional<std::string> fill_pattern;
};

// What the walks of one page share: the document, its fonts, the page's crop box in user space,
// the digests of the XObjects and patterns met so far.
struct WalkShared {
  QPDF& pdf;
  DocumentFonts& fonts;
  PageBox crop;
  std::map<QPDFObjGen, std::string> digests;
  std::map<QPDFObjGen, double> image_lightness;
  std::set<QPDFObjGen> open;  // the forms and patterns being walked, which none may draw again
};

// A drawing being gathered from the inside of a form (or a pattern), with what it needs besides.
struct Gathered {
  Drawing drawing;
  bool coloured = false;  // its lightness has been set
  bool has_image = false;
  double largest_run = 0;  // the weight (size times characters) of the run that sets its angle
};

std::string sha256_of(std::string_view kind, std::string_view data) {
  return base::sha256_hex(std::string(kind) + "\n" + std::string(data));
}

class DrawingWalker final : public ContentWalker<DrawState> {
 public:
  // At the page's level each drawing goes to `out`, with the cuts of `content` that draw it;
  // inside a form everything drawn goes into `into`.
  DrawingWalker(WalkShared& shared, QPDFObjectHandle resources, const DrawState& state,
                std::string_view content, std::vector<Drawing>* out, Gathered* into, int depth)
      : ContentWalker(state),
        shared_(shared),
        resources_(resources),
        content_(content),
        out_(out),
        into_(into),
        depth_(depth) {}

  void handleEOF() override { close_group(); }

 private:
  // A path being built: where its operators start, its points on the page, its segments.
  struct OpenPath {
    std::size_t begin = 0;
    std::vector<PagePoint> points;
    std::size_t segments = 0;
    bool clips = false;
  };

  // The text drawing a text object adds its runs to while they stay alike.
  struct TextGroup {
    std::size_t index = 0;
    std::string font;  // the resource name
    std::string face;  // the font's own name, the same on every page
    double size = 0;
    double angle = 0;
    bool visible = true;
    double alpha = 1;
    double lightness = 0;
    PagePoint end{0, 0};
  };

  // The resource `name` of the category `category` ("/XObject", "/Font", ...), or null.
  QPDFObjectHandle resource(const char* category, const std::string& name) {
    if (!resources_.isDictionary()) return QPDFObjectHandle::newNull();
    QPDFObjectHandle group = resources_.getKey(category);
    return group.isDictionary() ? group.getKey(name) : QPDFObjectHandle::newNull();
  }

  PagePoint to_page(PagePoint user) const {
    return {user.first - shared_.crop.x0, shared_.crop.y1 - user.second};
  }
  // The quad of the box (x0, y0) to (x1, y1) in the space `to_user` maps to user space.
  PageQuad quad_of(const Matrix& to_user, double x0, double y0, double x1, double y1) const {
    return PageQuad{{to_page(to_user.apply(x0, y0)), to_page(to_user.apply(x1, y0)),
                     to_page(to_user.apply(x1, y1)), to_page(to_user.apply(x0, y1))}};
  }

  void take(const std::string& op) override {
    const auto [begin, at, end] = span();
    if (take_graphics_state(op)) return;
    if (op == "gs") {
      take_parameters();
    } else if (op == "BDC" || op == "BMC" || op == "EMC") {
      take_marked_content(op);
    } else if (op == "Do") {
      take_xobject(begin, end);
    } else if (op == "BI") {
      inline_begin_ = begin;
    } else if (op == "ID") {
      inline_dictionary_ = operands_;
    } else if (op == "EI") {
      take_inline_image(end);
    } else if (take_colour(op) || take_path(op, begin, at, end)) {
      return;
    } else {
      take_text(op, begin, end);
    }
  }

  // A gs: the opacities and the soft mask of the parameter dictionary it names.
  void take_parameters() {
    auto name = last_name();
    if (!name) return;
    QPDFObjectHandle parameters = resource("/ExtGState", *name);
    if (!parameters.isDictionary()) return;
    if (QPDFObjectHandle fill = parameters.getKey("/ca"); fill.isNumber())
      state_.fill_alpha = std::clamp(fill.getNumericValue(), 0.0, 1.0);
    if (QPDFObjectHandle stroke = parameters.getKey("/CA"); stroke.isNumber())
      state_.stroke_alpha = std::clamp(stroke.getNumericValue(), 0.0, 1.0);
    if (QPDFObjectHandle mask = parameters.getKey("/SMask"); !mask.isNull())
      state_.soft_masked = mask.isDictionary();
  }

  // Whether a BDC's operands tag a watermark: the tag /Artifact with properties that name
  // /Watermark, as the page's watermark sequences are found and cut (see `watermark_marks.cpp`).
  bool tags_watermark() {
    if (operands_.empty() || !operands_.front().isNameAndEquals("/Artifact")) return false;
    for (std::size_t i = 1; i < operands_.size(); ++i) {
      QPDFObjectHandle operand = operands_[i];
      if (operand.isNameAndEquals("/Watermark")) return true;
      if (!operand.isDictionary()) continue;
      for (auto& [key, value] : operand.ditems()) {
        if (key == "/Watermark" || value.isNameAndEquals("/Watermark")) return true;
      }
    }
    return false;
  }

  // Only the page's own sequences count: a form's inside belongs to the drawing of its Do.
  void take_marked_content(const std::string& op) {
    if (op == "EMC") {
      if (!marked_.empty()) marked_.pop_back();
      return;
    }
    const bool inside = std::ranges::any_of(marked_, [](auto& m) { return m.has_value(); });
    if (op == "BDC" && into_ == nullptr && !inside && tags_watermark()) {
      marked_.emplace_back(sequences_++);
    } else {
      marked_.emplace_back(std::nullopt);
    }
  }

  std::optional<std::size_t> sequence() const {
    for (const auto& m : marked_) {
      if (m) return m;
    }
    return std::nullopt;
  }

  // ---- Colours.

  Space space_named(const std::string& name) {
    if (name == "/DeviceGray" || name == "/CalGray" || name == "/G") return Space::gray;
    if (name == "/DeviceRGB" || name == "/CalRGB" || name == "/RGB") return Space::rgb;
    if (name == "/DeviceCMYK" || name == "/CMYK") return Space::cmyk;
    if (name == "/Pattern") return Space::pattern;
    QPDFObjectHandle space = resource("/ColorSpace", name);
    if (!space.isArray() || space.getArrayNItems() == 0 || !space.getArrayItem(0).isName())
      return Space::unknown;
    const std::string family = space.getArrayItem(0).getName();
    if (family == "/Pattern") return Space::pattern;
    if (family == "/Separation") return Space::separation;
    if (family == "/CalGray") return Space::gray;
    if (family == "/CalRGB") return Space::rgb;
    if (family == "/ICCBased" && space.getArrayNItems() > 1 && space.getArrayItem(1).isStream()) {
      QPDFObjectHandle count = space.getArrayItem(1).getDict().getKey("/N");
      if (count.isInteger()) {
        switch (count.getIntValue()) {
          case 1:
            return Space::gray;
          case 3:
            return Space::rgb;
          case 4:
            return Space::cmyk;
          default:
            break;
        }
      }
    }
    return Space::unknown;
  }

  bool take_colour(const std::string& op) {
    const bool fill =
        op == "g" || op == "rg" || op == "k" || op == "cs" || op == "sc" || op == "scn";
    const bool stroke =
        op == "G" || op == "RG" || op == "K" || op == "CS" || op == "SC" || op == "SCN";
    if (!fill && !stroke) return false;
    Space& space = fill ? state_.fill_space : state_.stroke_space;
    double& lightness = fill ? state_.fill_lightness : state_.stroke_lightness;
    if (op == "g" || op == "G") space = Space::gray;
    if (op == "rg" || op == "RG") space = Space::rgb;
    if (op == "k" || op == "K") space = Space::cmyk;
    if (op == "cs" || op == "CS") {
      if (auto name = last_name()) space = space_named(*name);
      // A space's initial colour is black (a separation's full tint).
      lightness = 0;
      if (fill) state_.fill_pattern.reset();
      return true;
    }
    if (fill) state_.fill_pattern.reset();
    if (space == Space::pattern) {
      if (fill) state_.fill_pattern = last_name();
      return true;
    }
    if (auto light = lightness_of(space, numbers())) lightness = *light;
    return true;
  }

  // ---- Paths.

  bool take_path(const std::string& op, std::size_t begin, std::size_t at, std::size_t end) {
    static const std::set<std::string, std::less<>> construction = {"m", "l", "c", "v",
                                                                    "y", "h", "re"};
    static const std::set<std::string, std::less<>> painting = {"S", "s",  "f", "F", "f*",
                                                                "B", "B*", "b", "b*"};
    if (construction.contains(op)) {
      if (!path_) path_ = OpenPath{begin, {}, 0, false};
      const std::vector<double> values = numbers();
      if (op == "re" && values.size() == 4) {
        const PageQuad box =
            quad_of(state_.ctm, values[0], values[1], values[0] + values[2], values[1] + values[3]);
        path_->points.insert(path_->points.end(), box.corners.begin(), box.corners.end());
      } else {
        for (std::size_t i = 0; i + 1 < values.size(); i += 2)
          path_->points.push_back(to_page(state_.ctm.apply(values[i], values[i + 1])));
      }
      if (op != "m" && op != "h") ++path_->segments;
      return true;
    }
    if (op == "W" || op == "W*") {
      if (path_) path_->clips = true;
      return true;
    }
    if (op == "n") {
      path_.reset();
      return true;
    }
    if (!painting.contains(op)) return false;
    if (path_ && !path_->points.empty()) paint_path(op, at, end);
    path_.reset();
    return true;
  }

  void paint_path(const std::string& op, std::size_t at, std::size_t end) {
    const bool fills = op != "S" && op != "s";
    const bool strokes = op != "f" && op != "F" && op != "f*";
    PageBox box{path_->points[0].first, path_->points[0].second, path_->points[0].first,
                path_->points[0].second};
    for (const PagePoint& point : path_->points)
      box = box.united({point.first, point.second, point.first, point.second});
    Drawing drawing;
    drawing.kind = DrawingKind::path;
    drawing.segments = path_->segments;
    drawing.alpha = std::min(fills ? state_.fill_alpha : 1.0, strokes ? state_.stroke_alpha : 1.0);
    drawing.soft_masked = state_.soft_masked;
    drawing.lightness = fills ? state_.fill_lightness : state_.stroke_lightness;
    if (fills) {
      drawing.footprint.push_back(PageQuad{
          {PagePoint{box.x0, box.y0}, {box.x1, box.y0}, {box.x1, box.y1}, {box.x0, box.y1}}});
    }
    std::string pattern_digest;
    if (fills && state_.fill_pattern) {
      if (auto text = pattern_text(*state_.fill_pattern, pattern_digest)) {
        drawing.text = *text;
        drawing.text_pattern = state_.fill_pattern;
      }
    }
    if (out_) {
      // A path that also clips keeps its clipping: only its painting gives way to "n".
      drawing.cuts.push_back(path_->clips ? ContentCut{at, end, "n"}
                                          : ContentCut{path_->begin, end, ""});
      drawing.digest =
          sha256_of("path", std::string(content_.substr(path_->begin, end - path_->begin)) + "\n" +
                                pattern_digest);
    }
    emit(std::move(drawing));
  }

  // The text a tiling pattern's cells draw, when they draw any; `digest` becomes its digest.
  std::optional<std::string> pattern_text(const std::string& name, std::string& digest) {
    QPDFObjectHandle pattern = resource("/Pattern", name);
    if (!pattern.isStream() || !pattern.getDict().getKey("/PatternType").isInteger() ||
        pattern.getDict().getKey("/PatternType").getIntValue() != 1)
      return std::nullopt;
    Gathered inside;
    if (!walk_inside(pattern, Matrix{}, inside)) return std::nullopt;
    digest = digest_of(pattern, "pattern");
    if (inside.drawing.text.empty()) return std::nullopt;
    return inside.drawing.text;
  }

  // ---- Images and forms.

  std::string digest_of(QPDFObjectHandle stream, std::string_view kind) {
    const QPDFObjGen id = stream.getObjGen();
    if (stream.isIndirect()) {
      if (auto known = shared_.digests.find(id); known != shared_.digests.end())
        return known->second;
    }
    // An image is known by its stored bytes; a form or a pattern by its content and its box, as
    // two copies of one stamp are the same however they are compressed.
    std::string data;
    if (kind == "image") {
      auto raw = stream.getRawStreamData();
      data.assign(reinterpret_cast<const char*>(raw->getBuffer()), raw->getSize());
      data += stream.getDict().getKey("/Width").unparse() + " " +
              stream.getDict().getKey("/Height").unparse();
    } else {
      auto decoded = stream.getStreamData(qpdf_dl_generalized);
      data.assign(reinterpret_cast<const char*>(decoded->getBuffer()), decoded->getSize());
      data += stream.getDict().getKey("/BBox").unparse();
    }
    std::string digest = sha256_of(kind, data);
    if (stream.isIndirect()) shared_.digests.emplace(id, digest);
    return digest;
  }

  // Walks the content of a form or a pattern, drawn through `matrix`, into `into`; false when it
  // is too deep or already being walked.
  bool walk_inside(QPDFObjectHandle stream, const Matrix& matrix, Gathered& into) {
    const QPDFObjGen id = stream.getObjGen();
    if (depth_ >= kDeepestNesting || (stream.isIndirect() && shared_.open.contains(id)))
      return false;
    if (stream.isIndirect()) shared_.open.insert(id);
    QPDFObjectHandle own = stream.getDict().getKey("/Resources");
    DrawState inside = state_;
    inside.ctm = matrix.times(state_.ctm);
    DrawingWalker walker(shared_, own.isDictionary() ? own : resources_, inside, {}, nullptr, &into,
                         depth_ + 1);
    bool read = true;
    // qpdf throws on a stream it cannot decode; such a form draws nothing the analysis sees.
    try {
      stream.parseAsContents(&walker);
    } catch (const std::exception&) {
      read = false;
    }
    if (stream.isIndirect()) shared_.open.erase(id);
    return read;
  }

  static Matrix matrix_of(QPDFObjectHandle dictionary) {
    QPDFObjectHandle m = dictionary.getKey("/Matrix");
    if (!m.isArray() || m.getArrayNItems() != 6) return {};
    double v[6];
    for (int i = 0; i < 6; ++i) {
      QPDFObjectHandle item = m.getArrayItem(i);
      if (!item.isNumber()) return {};
      v[i] = item.getNumericValue();
    }
    return {v[0], v[1], v[2], v[3], v[4], v[5]};
  }

  void take_xobject(std::size_t begin, std::size_t end) {
    auto name = last_name();
    if (!name) return;
    QPDFObjectHandle xobject = resource("/XObject", *name);
    if (!xobject.isStream()) return;
    QPDFObjectHandle subtype = xobject.getDict().getKey("/Subtype");
    if (subtype.isNameAndEquals("/Image")) {
      Drawing drawing = image_drawing();
      drawing.lightness = image_lightness(xobject);
      if (out_) {
        drawing.cuts.push_back({begin, end, ""});
        drawing.digest = digest_of(xobject, "image");
      }
      emit(std::move(drawing));
      return;
    }
    if (!subtype.isNameAndEquals("/Form")) return;
    const Matrix matrix = matrix_of(xobject.getDict());
    // A form inside a form is part of the outer one's drawing.
    if (into_) {
      walk_inside(xobject, matrix, *into_);
      return;
    }
    Gathered inside;
    inside.drawing.kind = DrawingKind::form;
    if (!walk_inside(xobject, matrix, inside)) return;
    Drawing& drawing = inside.drawing;
    if (drawing.runs.empty()) {
      const Matrix axes = matrix.times(state_.ctm);
      drawing.angle = degrees(axes.b, axes.a);
    }
    if (!inside.coloured) drawing.lightness = 0;
    if (drawing.text.empty() && inside.has_image) drawing.kind = DrawingKind::image;
    drawing.cuts.push_back({begin, end, ""});
    drawing.digest = digest_of(xobject, "form");
    emit(std::move(drawing));
  }

  Drawing image_drawing() {
    Drawing drawing;
    drawing.kind = DrawingKind::image;
    drawing.footprint.push_back(quad_of(state_.ctm, 0, 0, 1, 1));
    drawing.alpha = state_.fill_alpha;
    drawing.soft_masked = state_.soft_masked;
    drawing.angle = degrees(state_.ctm.b, state_.ctm.a);
    return drawing;
  }

  // The mean lightness of an image's pixels: a stencil mask shows the fill colour; a gray or RGB
  // image of 8 bits a component that qpdf decodes (JPEG too) is measured; any other reads as dark.
  double image_lightness(QPDFObjectHandle image) {
    QPDFObjectHandle dictionary = image.getDict();
    if (dictionary.getKey("/ImageMask").isBool() && dictionary.getKey("/ImageMask").getBoolValue())
      return state_.fill_lightness;
    const QPDFObjGen id = image.getObjGen();
    if (auto known = shared_.image_lightness.find(id); known != shared_.image_lightness.end())
      return known->second;
    const double lightness = measured_lightness(dictionary, image);
    shared_.image_lightness.emplace(id, lightness);
    return lightness;
  }

  double measured_lightness(QPDFObjectHandle dictionary, QPDFObjectHandle image) {
    constexpr long long kMostPixels = 4'000'000;
    QPDFObjectHandle bits = dictionary.getKey("/BitsPerComponent");
    QPDFObjectHandle width = dictionary.getKey("/Width");
    QPDFObjectHandle height = dictionary.getKey("/Height");
    if (!bits.isInteger() || bits.getIntValue() != 8 || !width.isInteger() || !height.isInteger() ||
        width.getIntValue() <= 0 || height.getIntValue() <= 0 ||
        width.getIntValue() * height.getIntValue() > kMostPixels)
      return 0;
    QPDFObjectHandle space = dictionary.getKey("/ColorSpace");
    int components = 0;
    if (space.isName()) {
      const Space family = space_named(space.getName());
      components = family == Space::gray ? 1 : family == Space::rgb ? 3 : 0;
    } else if (space.isArray() && space.getArrayNItems() == 2 &&
               space.getArrayItem(0).isNameAndEquals("/ICCBased") &&
               space.getArrayItem(1).isStream()) {
      QPDFObjectHandle count = space.getArrayItem(1).getDict().getKey("/N");
      if (count.isInteger()) components = static_cast<int>(count.getIntValue());
    }
    if (components != 1 && components != 3) return 0;
    const auto pixels = static_cast<std::size_t>(width.getIntValue() * height.getIntValue());
    try {
      auto data = image.getStreamData(qpdf_dl_all);
      if (data->getSize() < pixels * static_cast<std::size_t>(components)) return 0;
      const unsigned char* samples = data->getBuffer();
      double sum = 0;
      for (std::size_t i = 0; i < pixels; ++i) {
        const unsigned char* pixel = samples + i * static_cast<std::size_t>(components);
        sum += components == 1 ? pixel[0] : luma(pixel[0], pixel[1], pixel[2]);
      }
      return sum / static_cast<double>(pixels) / 255;
    } catch (const std::exception&) {
      return 0;
    }
  }

  // The lightness of an inline image's pixels, for an unfiltered gray or RGB one of 8 bits a
  // component (as Ghostscript writes small pictures); any other reads as dark.
  double inline_lightness() {
    std::map<std::string, QPDFObjectHandle> keys;
    for (std::size_t i = 0; i + 1 < inline_dictionary_.size(); i += 2) {
      if (inline_dictionary_[i].isName())
        keys[inline_dictionary_[i].getName()] = inline_dictionary_[i + 1];
    }
    auto key = [&](const char* name, const char* abbreviation) {
      auto found = keys.find(name);
      if (found == keys.end()) found = keys.find(abbreviation);
      return found == keys.end() ? QPDFObjectHandle::newNull() : found->second;
    };
    QPDFObjectHandle mask = key("/ImageMask", "/IM");
    if (mask.isBool() && mask.getBoolValue()) return state_.fill_lightness;
    QPDFObjectHandle width = key("/Width", "/W");
    QPDFObjectHandle height = key("/Height", "/H");
    QPDFObjectHandle bits = key("/BitsPerComponent", "/BPC");
    QPDFObjectHandle space = key("/ColorSpace", "/CS");
    if (!key("/Filter", "/F").isNull() || !width.isInteger() || !height.isInteger() ||
        !bits.isInteger() || bits.getIntValue() != 8 || !space.isName() || operands_.empty() ||
        !operands_.back().isInlineImage())
      return 0;
    const std::string& name = space.getName();
    const int components = name == "/G" || name == "/DeviceGray"    ? 1
                           : name == "/RGB" || name == "/DeviceRGB" ? 3
                                                                    : 0;
    const long long pixels = width.getIntValue() * height.getIntValue();
    const std::string data = operands_.back().getInlineImageValue();
    if (components == 0 || pixels <= 0 || static_cast<long long>(data.size()) < pixels * components)
      return 0;
    double sum = 0;
    for (long long i = 0; i < pixels; ++i) {
      const auto* pixel = reinterpret_cast<const unsigned char*>(data.data()) + i * components;
      sum += components == 1 ? pixel[0] : luma(pixel[0], pixel[1], pixel[2]);
    }
    return sum / static_cast<double>(pixels) / 255;
  }

  void take_inline_image(std::size_t end) {
    Drawing drawing = image_drawing();
    drawing.lightness = inline_lightness();
    if (out_) {
      drawing.cuts.push_back({inline_begin_, end, ""});
      drawing.digest =
          sha256_of("inline image", content_.substr(inline_begin_, end - inline_begin_));
    }
    emit(std::move(drawing));
  }

  // ---- Text.

  const PageFont* font() {
    auto cached = fonts_.find(state_.font);
    if (cached == fonts_.end()) {
      QPDFObjectHandle dictionary = resource("/Font", state_.font);
      std::shared_ptr<const PageFont> read;
      if (dictionary.isDictionary()) read = shared_.fonts.font(dictionary);
      cached = fonts_.emplace(state_.font, std::move(read)).first;
    }
    return cached->second.get();
  }

  void take_text(const std::string& op, std::size_t begin, std::size_t end) {
    if (state_.take(op, operands_)) return;
    if (op == "BT") {
      begin_text();
      close_group();
    } else if (op == "ET") {
      close_group();
    } else if (take_text_position(op)) {
      return;
    } else if (op == "Tj" || op == "'" || op == "\"" || op == "TJ") {
      show(op, begin, end);
    }
  }

  void show(const std::string& op, std::size_t begin, std::size_t end) {
    std::string replacement;
    if (take_show_spacing(op)) {
      replacement = content_number(state_.word_spacing) + " Tw " +
                    content_number(state_.char_spacing) + " Tc ";
    }
    if (op == "'" || op == "\"") replacement += "T* ";
    if (operands_.empty()) return;
    const Matrix to_user = text_matrix_.times(state_.ctm);
    const PageFont* face = font();
    std::string text;
    std::size_t characters = 0;
    double advance = 0;  // along the baseline, in text space
    auto draw = [&](const std::string& codes) {
      for (std::size_t at = 0; at < codes.size();) {
        const FontCode code =
            face ? face->code_at(codes, at) : FontCode{static_cast<unsigned char>(codes[at]), 1};
        at += std::max<std::size_t>(code.length, 1);
        const double width = face ? face->width(code) : 500;
        const std::u32string shown =
            face ? face->characters_of(code)
                 : (code.code >= 0x20 && code.code < 0x7f ? std::u32string(1, code.code)
                                                          : std::u32string());
        for (char32_t character : shown) {
          base::append_utf8(text, character);
          if (!base::is_unicode_white_space(character)) ++characters;
        }
        const bool word_space = code.length == 1 && code.code == 32;
        advance += state_.advance(width, word_space);
      }
    };
    QPDFObjectHandle last = operands_.back();
    if (op == "TJ" && last.isArray()) {
      for (auto& item : last.getArrayAsVector()) {
        if (item.isString()) {
          draw(item.getStringValue());
        } else if (item.isNumber()) {
          const double gap = item.getNumericValue();
          advance -= state_.adjustment(gap);
          if (gap <= -kWordGap && !text.empty() && !text.ends_with(' ')) text += ' ';
        }
      }
    } else if (op != "TJ" && last.isString()) {
      draw(last.getStringValue());
    } else {
      return;
    }
    text_matrix_ = translation(advance, 0).times(text_matrix_);

    DrawnRun run;
    const double ascent = (face ? face->ascent() : 800) / 1000 * state_.font_size + state_.rise;
    const double descent = (face ? face->descent() : -200) / 1000 * state_.font_size + state_.rise;
    run.quad = quad_of(to_user, 0, descent, advance, ascent);
    run.size = std::hypot(to_user.c, to_user.d) * state_.font_size;
    run.angle = degrees(to_user.b, to_user.a);
    run.characters = characters;
    run.visible = state_.render != 3 && state_.render != 7;
    // The show gives way to a move of the text position by as much, so that the text after it in
    // the same object stays where it was.
    const double scale = state_.font_size * state_.horizontal_scale;
    if (scale != 0) replacement += "[" + content_number(-advance * 1000 / scale) + "] TJ";
    add_run(run, text, {begin, end, replacement}, to_user.apply(advance, 0));
  }

  // Adds a run to the text drawing of the text object while it stays alike (font, size, angle,
  // opacity, colour), else to a new one.
  void add_run(const DrawnRun& run, const std::string& text, ContentCut cut, PagePoint user_end) {
    const PagePoint start = run.quad.corners[0];
    const PagePoint end = to_page(user_end);
    if (into_) {
      gather(*into_, run, text, state_.fill_alpha, state_.fill_lightness);
      return;
    }
    const bool alike = group_ && group_->font == state_.font &&
                       std::abs(group_->size - run.size) <= 0.01 * run.size &&
                       std::abs(group_->angle - run.angle) <= 1 && group_->visible == run.visible &&
                       group_->alpha == state_.fill_alpha &&
                       std::abs(group_->lightness - state_.fill_lightness) <= 0.02 &&
                       (*out_)[group_->index].sequence == sequence() &&
                       (*out_)[group_->index].soft_masked == state_.soft_masked;
    if (!alike) {
      close_group();
      Drawing drawing;
      drawing.kind = DrawingKind::text;
      drawing.font_size = run.size;
      drawing.angle = run.angle;
      drawing.alpha = state_.fill_alpha;
      drawing.soft_masked = state_.soft_masked;
      drawing.lightness = state_.fill_lightness;
      drawing.sequence = sequence();
      out_->push_back(std::move(drawing));
      const PageFont* face = font();
      group_ = TextGroup{out_->size() - 1,
                         state_.font,
                         face ? face->name() : state_.font,
                         run.size,
                         run.angle,
                         run.visible,
                         state_.fill_alpha,
                         state_.fill_lightness,
                         end};
    } else {
      // A run that does not start where the last one ended is another word.
      Drawing& drawing = (*out_)[group_->index];
      const double apart =
          std::hypot(start.first - group_->end.first, start.second - group_->end.second);
      if (apart > 0.3 * run.size && !drawing.text.empty() && !drawing.text.ends_with(' '))
        drawing.text += ' ';
    }
    Drawing& drawing = (*out_)[group_->index];
    drawing.text += text;
    drawing.runs.push_back(run);
    drawing.footprint.push_back(run.quad);
    drawing.cuts.push_back(std::move(cut));
    group_->end = end;
  }

  // Ends the text drawing being gathered: it is known by its text in its font, size and angle.
  void close_group() {
    if (!group_) return;
    Drawing& drawing = (*out_)[group_->index];
    drawing.digest = sha256_of("text", drawing.text + "\n" + group_->face + "\n" +
                                           std::to_string(std::lround(group_->size * 2)) + "\n" +
                                           std::to_string(std::lround(group_->angle)));
    group_.reset();
  }

  // ---- What is drawn.

  static void gather(Gathered& into, const DrawnRun& run, const std::string& text, double alpha,
                     double lightness) {
    Drawing& drawing = into.drawing;
    if (!text.empty()) {
      if (!drawing.text.empty() && !drawing.text.ends_with(' ')) drawing.text += ' ';
      drawing.text += text;
    }
    drawing.runs.push_back(run);
    drawing.footprint.push_back(run.quad);
    drawing.font_size = std::max(drawing.font_size, run.size);
    const double weight = run.size * static_cast<double>(run.characters);
    if (weight > into.largest_run) {
      into.largest_run = weight;
      drawing.angle = run.angle;
    }
    drawing.alpha = std::min(drawing.alpha, alpha);
    drawing.lightness = into.coloured ? std::min(drawing.lightness, lightness) : lightness;
    into.coloured = true;
  }

  // A drawing of the page's level is the page's next; inside a form (an image, a path) it becomes
  // part of the form's.
  void emit(Drawing drawing) {
    if (out_) {
      drawing.sequence = sequence();
      out_->push_back(std::move(drawing));
      return;
    }
    Drawing& into = into_->drawing;
    if (drawing.kind == DrawingKind::image) into_->has_image = true;
    if (drawing.kind == DrawingKind::path || drawing.kind == DrawingKind::image) {
      into.lightness =
          into_->coloured ? std::min(into.lightness, drawing.lightness) : drawing.lightness;
      into_->coloured = true;
    }
    if (!drawing.text.empty()) {
      if (!into.text.empty() && !into.text.ends_with(' ')) into.text += ' ';
      into.text += drawing.text;
    }
    into.footprint.insert(into.footprint.end(), drawing.footprint.begin(), drawing.footprint.end());
    into.alpha = std::min(into.alpha, drawing.alpha);
    into.soft_masked = into.soft_masked || drawing.soft_masked;
    into.segments += drawing.segments;
    if (drawing.text_pattern) into.text_pattern = drawing.text_pattern;
  }

  WalkShared& shared_;
  QPDFObjectHandle resources_;
  std::string_view content_;
  std::vector<Drawing>* out_;
  Gathered* into_;
  int depth_;
  std::size_t inline_begin_ = 0;
  std::vector<QPDFObjectHandle> inline_dictionary_;
  std::optional<OpenPath> path_;
  std::optional<TextGroup> group_;
  std::map<std::string, std::shared_ptr<const PageFont>> fonts_;
  // The marked content open, innermost last: a watermark sequence's ordinal, or none.
  std::vector<std::optional<std::size_t>> marked_;
  std::size_t sequences_ = 0;
};

}  // namespace

std::string joined_page_content(QPDFPageObjectHelper& page) {
  Pl_Buffer buffer("page content");
  page.pipeContents(&buffer);
  buffer.finish();
  auto data = buffer.getBufferSharedPointer();
  return {reinterpret_cast<const char*>(data->getBuffer()), data->getSize()};
}

PageDrawings page_drawings(QPDF& pdf, QPDFPageObjectHelper& page, const std::string& content,
                           DocumentFonts& fonts) {
  const auto rect = page.getCropBox(false).getArrayAsRectangle();
  const PageBox crop{std::min(rect.llx, rect.urx), std::min(rect.lly, rect.ury),
                     std::max(rect.llx, rect.urx), std::max(rect.lly, rect.ury)};
  WalkShared shared{pdf, fonts, crop, {}, {}};
  std::vector<Drawing> drawings;
  DrawingWalker walker(shared, page.getAttribute("/Resources", false), DrawState{}, content,
                       &drawings, nullptr, 0);
  // The joined content is parsed as one stream of its own, so that the offsets the parser
  // reports are those of `content`.
  QPDFObjectHandle::newStream(&pdf, content).parseAsContents(&walker);
  return PageDrawings{crop.x1 - crop.x0, crop.y1 - crop.y0, std::move(drawings)};
}

}  // namespace wendle::standin
