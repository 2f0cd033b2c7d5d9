/*
 * Reads, edits and strips the annotations of a PDF held in memory. Each public function opens its
 * own QPDF over the bytes, works page by page and turns an exception into its failure result.
 * Reading fills one message per listed annotation in page model coordinates. Editing applies a
 * batch in order to one open document, so a later edit sees what an earlier one did; each create
 * or update first brings the annotation's dictionary up to date and then draws its appearance from
 * the result. The first misfit ends the batch and no document is returned. All paths name
 * annotations by the same id rule, so an id from a reading can be used in an edit or a hiding.
 */
#include "standin/engine/annotations/document_annotations.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <set>

#include "standin/engine/annotations/note_icons.hpp"
#include "standin/engine/assets/library_image.hpp"
#include "standin/engine/fonts/new_text_font.hpp"
#include "standin/engine/reading/written_pdf.hpp"

namespace wendle::standin {
namespace {

namespace v2 = kelvor::sidecar::v2;
using Handle = QPDFObjectHandle;

// The crop box of a page, in PDF user space.
struct Box {
  // The zeros stay when a page has no usable crop box; coordinates are then only mirrored in y and
  // not shifted.
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// The two false arguments ask qpdf not to copy an inherited or fallback box into the page, so
// looking up the box leaves the document unchanged. A PDF rectangle may name any two opposite
// corners, so they are sorted here; the conversions below rely on x0 being the left edge and y1
// the top.
Box crop_box(QPDFPageObjectHelper& page) {
  auto box = page.getCropBox(false, false);
  Box out;
  if (box.isRectangle()) {
    auto r = box.getArrayAsRectangle();
    out = {std::min(r.llx, r.urx), std::min(r.lly, r.ury), std::max(r.llx, r.urx),
           std::max(r.lly, r.ury)};
  }
  return out;
}

// PDF numbers have no exponent form, hence the fixed notation with three decimals. Stripping zeros
// stops at the point, so 100.000 becomes "100." and then "100", and 0.350 becomes "0.35". A tiny
// negative such as -0.0001 is printed as -0.000, shrinks to "-0" and is returned as "0".
std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", value);
  std::string out = text;
  while (out.back() == '0') out.pop_back();
  if (out.back() == '.') out.pop_back();
  return out == "-0" ? "0" : out;
}

// There is a space between numbers but none at either end, so {1, 2.5} gives "1 2.5" and callers
// put their own space before the operator that follows.
std::string numbers(std::initializer_list<double> values) {
  std::string out;
  for (double v : values) out += (out.empty() ? "" : " ") + number(v);
  return out;
}

// Points of the page model (y down from the crop box's top) and of PDF user space.
double pdf_x(const Box& box, double x) { return box.x0 + x; }
// With the crop box's top at 792, a point 100 below it in the model lies at 692 in the PDF.
// model_y uses the same formula, as the flip is its own inverse.
double pdf_y(const Box& box, double y) { return box.y1 - y; }
double model_x(const Box& box, double x) { return x - box.x0; }
double model_y(const Box& box, double y) { return box.y1 - y; }

// A missing key and an empty string both give "", so code that must tell them apart asks hasKey as
// well.
std::string text_of(Handle value) {
  return value.isString() ? value.getUTF8Value() : std::string();
}

// qpdf returns a null object for a key that is not there, so the fallback covers a missing key as
// well as one of the wrong type.
double number_of(Handle value, double fallback) {
  return value.isNumber() ? value.getNumericValue() : fallback;
}

// Items that are not numbers are left out, so the result can be shorter than the array. Callers
// therefore check the size, or walk in complete pairs, before they index it.
std::vector<double> numbers_of(Handle array) {
  std::vector<double> out;
  if (!array.isArray()) return out;
  for (auto& item : array.getArrayAsVector()) {
    if (item.isNumber()) out.push_back(item.getNumericValue());
  }
  return out;
}

// Subtypes that are not review content: links, form fields and the like are never hidden.
bool is_review(const std::string& subtype) {
  // Names are without the leading slash. The set decides the review and removable flags of a
  // reading and what hide_all takes out. Popup is not in it, so annotations_hidden tests for that
  // separately.
  static const std::set<std::string> review = {
      "Text",     "FreeText",  "Line",           "Square",   "Circle",    "Polygon",
      "PolyLine", "Highlight", "Underline",      "Squiggly", "StrikeOut", "Stamp",
      "Caret",    "Ink",       "FileAttachment", "Sound"};
  return review.contains(subtype);
}

// Each name here is also in the review set and has its own branch in draw(); a name added here
// without such a branch would be refused there. Subtypes such as Polygon or Caret are missing
// here, so they read as removable but not editable.
const std::set<std::string>& written_subtypes() {
  static const std::set<std::string> written = {"Text",      "FreeText", "Highlight", "Underline",
                                                "StrikeOut", "Squiggly", "Line",      "Square",
                                                "Circle",    "Ink",      "Stamp"};
  return written;
}

// `index` counts from 0 and the id from 1, while the page number is used as it is: the third entry
// of page 0 without a name is "annot-0-3". Such an id holds only as long as the entry keeps its
// place in /Annots, which is why the loops that erase entries run from the end.
std::string annotation_id(Handle annotation, std::uint32_t page, int index) {
  const std::string name = text_of(annotation.getKey("/NM"));
  return name.empty() ? "annot-" + std::to_string(page) + "-" + std::to_string(index + 1) : name;
}

// The font size a default appearance string sets ("/Helv 12 Tf ...").
double font_size_of(const std::string& da) {
  // In "/Helv 12 Tf" the " Tf" is found at 8 and the space before the number at 5, so the text
  // from 6 on goes to atof, which reads 12 and stops at the next space. Without a Tf operator the
  // size is 0.
  const auto at = da.find(" Tf");
  if (at == std::string::npos) return 0;
  const auto start = da.rfind(' ', at - 1);
  return std::atof(da.substr(start == std::string::npos ? 0 : start + 1, at).c_str());
}

// `index` is the place in /Annots and `ids` maps the objects of the whole page to their ids, so a
// reply can name an annotation that stands before or after it. Missing keys come back from qpdf as
// null objects and take the defaults below.
void read_one(Handle annotation, std::uint32_t page, int index, const Box& box,
              const std::map<QPDFObjGen, std::string>& ids, v2::DtoNativeAnnotation& out) {
  const std::string subtype = annotation.getKey("/Subtype").isName()
                                  ? annotation.getKey("/Subtype").getName().substr(1)
                                  : "";
  out.set_annotation_id(annotation_id(annotation, page, index));
  out.set_page(page);
  out.set_subtype(subtype);
  const auto rect = numbers_of(annotation.getKey("/Rect"));
  auto& r = *out.mutable_rect();
  // The y axis flips, so the larger PDF y becomes the top edge. With a crop box of 0 0 612 792, a
  // /Rect of 72 600 172 650 becomes 72, 142, 172, 192.
  if (rect.size() == 4) {
    r.set_item_1(model_x(box, std::min(rect[0], rect[2])));
    r.set_item_2(model_y(box, std::max(rect[1], rect[3])));
    r.set_item_3(model_x(box, std::max(rect[0], rect[2])));
    r.set_item_4(model_y(box, std::min(rect[1], rect[3])));
  } else {
    r.set_item_1(0);
    r.set_item_2(0);
    r.set_item_3(0);
    r.set_item_4(0);
  }
  out.set_contents(text_of(annotation.getKey("/Contents")));
  out.set_author(text_of(annotation.getKey("/T")));
  out.set_modified(text_of(annotation.getKey("/M")));
  auto reply_to = annotation.getKey("/IRT");
  auto found = ids.find(reply_to.getObjGen());
  // The dictionary test matters because a missing /IRT has object id 0 0, and so has an annotation
  // written directly into /Annots; by the id alone the two would match.
  if (reply_to.isDictionary() && found != ids.end()) {
    out.mutable_reply_to_id()->set_case_2(found->second);
  } else {
    // In protobuf a mutable_ call alone makes the field present, so this says outright that there
    // is no id. parent_id is always sent this way.
    out.mutable_reply_to_id()->mutable_case_1();
  }
  out.mutable_parent_id()->mutable_case_1();
  out.set_flags(static_cast<std::uint32_t>(number_of(annotation.getKey("/F"), 0)));
  // These two calls make the fields present even when the arrays are missing, so a reader finds an
  // empty list and not an absent one. points and ink get the same treatment below.
  out.mutable_color();
  out.mutable_fill();
  for (double c : numbers_of(annotation.getKey("/C"))) out.mutable_color()->add_items(c);
  for (double c : numbers_of(annotation.getKey("/IC"))) out.mutable_fill()->add_items(c);
  out.set_opacity(number_of(annotation.getKey("/CA"), 1));
  out.set_font_size(font_size_of(text_of(annotation.getKey("/DA"))));
  out.set_font_asset_id(text_of(annotation.getKey("/KelvorFontAsset")));
  auto border = annotation.getKey("/BS");
  // 1 is the PDF default width, used both when there is no /BS and when it has no /W.
  out.set_border_width(border.isDictionary() ? number_of(border.getKey("/W"), 1) : 1);
  // Points back in the page model: a line's ends, or a markup's quadrilaterals.
  auto points = numbers_of(annotation.getKey(subtype == "Line" ? "/L" : "/QuadPoints"));
  // Coordinates are taken in pairs, and a last number without a partner is dropped. A line gives
  // two points, a markup four for each quadrilateral.
  for (std::size_t i = 0; i + 1 < points.size(); i += 2) {
    out.mutable_points()->add_items(model_x(box, points[i]));
    out.mutable_points()->add_items(model_y(box, points[i + 1]));
  }
  out.mutable_points();
  out.mutable_ink();
  auto ink = annotation.getKey("/InkList");
  if (ink.isArray()) {
    // Each stroke keeps a list of its own, so separate pen strokes are not joined; one that is not
    // an array gives an empty list.
    for (auto& stroke : ink.getArrayAsVector()) {
      auto& kept = *out.mutable_ink()->add_items();
      const auto xy = numbers_of(stroke);
      for (std::size_t i = 0; i + 1 < xy.size(); i += 2) {
        kept.add_items(model_x(box, xy[i]));
        kept.add_items(model_y(box, xy[i + 1]));
      }
    }
  }
  // Only the presence of rich text is reported; its content is not read.
  out.set_rich_text(annotation.hasKey("/RC"));
  out.set_state(text_of(annotation.getKey("/State")));
  out.set_review(is_review(subtype));
  out.set_editable(written_subtypes().contains(subtype));
  out.set_removable(is_review(subtype));
  if (annotation.getKey("/Name").isName() && subtype == "Text")
    out.set_icon(annotation.getKey("/Name").getName().substr(1));
  if (subtype == "Stamp") {
    const std::string text = text_of(annotation.getKey("/KelvorStampText"));
    const bool image = annotation.hasKey("/KelvorStampImage");
    // The image key is tested first, so a stamp that has both keys reads as an image. The text
    // kind is decided by the key and not by the value, so a stamp with an empty text is still
    // "text". A stamp with neither key is "external".
    if (image) {
      out.set_stamp_kind("image");
      out.mutable_stamp_text()->mutable_case_1();
    } else if (annotation.hasKey("/KelvorStampText")) {
      out.set_stamp_kind("text");
      out.mutable_stamp_text()->set_case_2(text);
    } else {
      out.set_stamp_kind("external");
      out.mutable_stamp_text()->mutable_case_1();
    }
    const std::string shape = text_of(annotation.getKey("/KelvorStampShape"));
    // Shape, template and version are set only when there is a value, so the fields stay absent
    // for stamps that carry none.
    if (!shape.empty()) out.set_stamp_shape(shape);
    const std::string template_id = text_of(annotation.getKey("/KelvorStampTemplate"));
    if (!template_id.empty()) out.set_stamp_template_id(template_id);
    const std::string version = text_of(annotation.getKey("/KelvorStampVersion"));
    if (!version.empty()) out.set_stamp_template_version(version);
  }
  if (subtype == "Line") {
    auto ends = annotation.getKey("/LE");
    // /LE holds the start and end styles in that order, and only the end is looked at. Any style
    // there but ClosedArrow is reported as "none".
    out.set_end_arrow(ends.isArray() && ends.getArrayNItems() == 2 &&
                              ends.getArrayItem(1).isNameAndEquals("/ClosedArrow")
                          ? "closed"
                          : "none");
  }
}

// --- writing ---

std::vector<std::string> lines_of(const std::string& text) {
  // The result is never empty: "" gives one empty line and "a\n" gives "a" and "". The stamp's
  // size calculation divides by the number of lines and relies on this.
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (;;) {
    const auto end = text.find('\n', start);
    lines.push_back(text.substr(start, end == std::string::npos ? end : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

// The font that draws `text`, or why the text cannot be drawn: a character no font of the engine
// has, refused as a text edit refuses one.
std::expected<NewTextFont, AnnotationMisfit> font_for(const std::string& text,
                                                      const std::string& field) {
  // `field` is the patch field the text came from, passed through so that the misfit points at it.
  // The last value is the domain reason, which sets this refusal apart from a badly formed patch.
  auto font = NewTextFont::for_text(text);
  if (font) return *font;
  return std::unexpected(
      AnnotationMisfit{field, unshown_character(font.error()), false, "unsupported_text"});
}

Handle font_resources(QPDF& pdf, const NewTextFont& font) {
  auto fonts = Handle::newDictionary();
  // The content streams select the font as /F1, so this name and theirs must change together.
  fonts.replaceKey("/F1", font.in(pdf));
  return fonts;
}

// `op` is "RG" for strokes or "rg" for fills: {1, 0.8, 0} with "rg" gives "1 0.8 0 rg". Fewer than
// three components, as in an empty or a grey /C, give black.
std::string rgb(const std::vector<double>& color, const char* op) {
  if (color.size() < 3) return std::string("0 0 0 ") + op;
  return numbers({color[0], color[1], color[2]}) + " " + op;
}

// An ellipse inscribed in the box (x, y, w, h), as four Bézier curves.
std::string ellipse(double x, double y, double w, double h) {
  // Control points placed 0.5523 of a radius along the tangent bring each curve close to a quarter
  // of a true ellipse. The path runs counter-clockwise from the rightmost point and is closed but
  // not painted, so the caller adds S or B.
  const double k = 0.5523;
  const double cx = x + w / 2, cy = y + h / 2, rx = w / 2, ry = h / 2;
  return numbers({cx + rx, cy}) + " m " +
         numbers({cx + rx, cy + k * ry, cx + k * rx, cy + ry, cx, cy + ry}) + " c " +
         numbers({cx - k * rx, cy + ry, cx - rx, cy + k * ry, cx - rx, cy}) + " c " +
         numbers({cx - rx, cy - k * ry, cx - k * rx, cy - ry, cx, cy - ry}) + " c " +
         numbers({cx + k * rx, cy - ry, cx + rx, cy - k * ry, cx + rx, cy}) + " c h";
}

std::string rounded_box(double x, double y, double w, double h, double r) {
  // Without this limit a large radius would make the straight edges run backwards: a box 20 wide
  // and 100 high asked for a radius of 20 gets 10. As with ellipse(), the caller adds the painting
  // operator.
  r = std::min({r, w / 2, h / 2});
  const double k = 0.5523 * r;
  return numbers({x + r, y}) + " m " + numbers({x + w - r, y}) + " l " +
         numbers({x + w - r + k, y, x + w, y + r - k, x + w, y + r}) + " c " +
         numbers({x + w, y + h - r}) + " l " +
         numbers({x + w, y + h - r + k, x + w - r + k, y + h, x + w - r, y + h}) + " c " +
         numbers({x + r, y + h}) + " l " +
         numbers({x + r - k, y + h, x, y + h - r + k, x, y + h - r}) + " c " + numbers({x, y + r}) +
         " l " + numbers({x, y + r - k, x + r - k, y, x + r, y}) + " c h";
}

// Lines of text centred in the box (w, h) of the appearance.
std::string centred_text(const std::vector<std::string>& lines, double w, double h, double size,
                         const std::vector<double>& color, const NewTextFont& font) {
  std::string out = "BT /F1 " + number(size) + " Tf " + rgb(color, "rg") + " ";
  const double leading = size * 1.2;
  // This is the baseline of the first line. With h 60, size 20 and two lines the leading is 24, so
  // the lines stand at 30 + 24 - 20 = 34 and at 10.
  double y = h / 2 + (static_cast<double>(lines.size()) * leading) / 2 - size;
  for (const auto& line : lines) {
    // A line wider than the box starts 2 units from the left edge instead of at a negative x. Tm
    // sets an absolute position, so one line's place does not depend on the line before it.
    const double x = std::max(2.0, (w - font.width(line, size)) / 2);
    out += "1 0 0 1 " + numbers({x, y}) + " Tm " + font.shown(line) + " Tj ";
    y -= leading;
  }
  return out + "ET\n";
}

// A content stream with the resources it names. The initialiser runs for each object, so no two
// appearances share a dictionary.
struct Drawn {
  std::string content;
  Handle resources = Handle::newDictionary();
};

// The appearance of an annotation in its own box (0 0 w h); `box` turns page model points into
// the appearance's space, whose origin is the annotation's lower-left corner.
std::expected<Drawn, AnnotationMisfit> draw(QPDF& pdf, const v2::DtoAnnotationPatch& patch,
                                            const std::string& subtype, double w, double h,
                                            const std::vector<double>& color,
                                            const std::vector<double>& points_in_box) {
  Drawn drawn;
  const double line = patch.has_border_width() ? patch.border_width() : 1.5;
  const std::string stroke = rgb(color, "RG") + " " + number(line) + " w ";
  const std::vector<double> fill =
      patch.has_fill()
          ? std::vector<double>{patch.fill().item_1(), patch.fill().item_2(), patch.fill().item_3()}
          : std::vector<double>{};
  if (subtype == "Square" || subtype == "Circle") {
    // A stroke is centred on its path and the appearance is clipped to its box, so the path moves
    // in by half the line width. A width of 2 in a box 100 wide gives a path from 1 to 99. The
    // fill colour is set before the path, since PDF allows no colour operator between building a
    // path and painting it.
    const double i = line / 2;
    const std::string path = subtype == "Square" ? numbers({i, i, w - line, h - line}) + " re"
                                                 : ellipse(i, i, w - line, h - line);
    drawn.content = stroke + (fill.empty() ? "" : rgb(fill, "rg") + " ") + path +
                    (fill.empty() ? " S\n" : " B\n");
  } else if (subtype == "Text") {
    drawn.content = note_icon_content(patch.icon(), w, h);
  } else if (subtype == "Highlight") {
    // /G0 must match the name used by "gs" below. The Multiply blend at 0.35 opacity lets the
    // page's text show through the colour.
    drawn.resources = Handle::parse("<< /ExtGState << /G0 << /ca 0.35 /BM /Multiply >> >> >>");
    drawn.content = "/G0 gs " + rgb(color, "rg") + " 0 0 " + numbers({w, h}) + " re f\n";
  } else if (subtype == "Underline" || subtype == "StrikeOut" || subtype == "Squiggly") {
    const double y = subtype == "StrikeOut" ? h / 2 : 1;
    drawn.content = stroke + numbers({0, y}) + " m " + numbers({w, y}) + " l S\n";
  } else if (subtype == "Line") {
    if (points_in_box.size() < 4)
      return std::unexpected(AnnotationMisfit{"annotation.points", "a line needs its two ends"});
    const double x1 = points_in_box[0], y1 = points_in_box[1], x2 = points_in_box[2],
                 y2 = points_in_box[3];
    drawn.content = stroke + numbers({x1, y1}) + " m " + numbers({x2, y2}) + " l S\n";
    if (patch.end_arrow() == "closed") {
      // The head is a filled triangle with its tip on the line's end and its other corners 0.4
      // radians to either side, looking back along the line. A width of 1.5 gives sides of 4 * 1.5
      // + 6 = 12, so a line running right to (100, 50) gets corners near (88.95, 54.67) and
      // (88.95, 45.33).
      const double angle = std::atan2(y2 - y1, x2 - x1);
      const double size = 4 * line + 6;
      const double ax = x2 - size * std::cos(angle - 0.4), ay = y2 - size * std::sin(angle - 0.4);
      const double bx = x2 - size * std::cos(angle + 0.4), by = y2 - size * std::sin(angle + 0.4);
      drawn.content += rgb(color, "rg") + " " + numbers({x2, y2}) + " m " + numbers({ax, ay}) +
                       " l " + numbers({bx, by}) + " l h f\n";
    }
  } else if (subtype == "Ink") {
    drawn.content = stroke + "1 J 1 j ";
    for (const auto& ink : patch.ink().items()) {
      for (int i = 0; i + 1 < ink.items_size(); i += 2) {
        // The first point of each stroke uses "m" and so starts a new subpath; the single S at the
        // end paints them all. The points are already in the appearance's space, converted by
        // write_annotation.
        drawn.content += numbers({ink.items(i), ink.items(i + 1)}) + (i == 0 ? " m " : " l ");
      }
    }
    drawn.content += "S\n";
  } else if (subtype == "FreeText") {
    const auto font = font_for(patch.contents(), "annotation.contents");
    if (!font) return std::unexpected(font.error());
    const double size = patch.has_font_size() && patch.font_size() > 0 ? patch.font_size() : 12;
    drawn.content = "BT /F1 " + number(size) + " Tf " + rgb(color, "rg") + " ";
    // The first baseline lies the font size plus 2 below the top: with h 40 and size 12 it is 26,
    // and the next is 11.6. Lines break only at newlines, not at the box's width.
    double y = h - size - 2;
    for (const auto& text : lines_of(patch.contents())) {
      drawn.content += "1 0 0 1 " + numbers({2, y}) + " Tm " + font->shown(text) + " Tj ";
      y -= size * 1.2;
    }
    drawn.content += "ET\n";
    drawn.resources.replaceKey("/Font", font_resources(pdf, *font));
  } else if (subtype == "Stamp") {
    // The frame stays at least half a unit inside the box, even for a line width of 0.
    const double i = std::max(line, 1.0) / 2;
    const std::string frame = patch.stamp_shape() == "ellipse" ? ellipse(i, i, w - 2 * i, h - 2 * i)
                              : patch.stamp_shape() == "rounded"
                                  ? rounded_box(i, i, w - 2 * i, h - 2 * i, h / 5)
                                  : numbers({i, i, w - 2 * i, h - 2 * i}) + " re";
    if (patch.has_image_asset_id() && !patch.image_asset_id().empty()) {
      auto image = library_image_xobject(pdf, patch.image_asset_id());
      if (!image) {
        return std::unexpected(
            AnnotationMisfit{"annotation.image_asset_id", "the image is not in the image library"});
      }
      auto images = Handle::newDictionary();
      images.replaceKey("/Im1", *image);
      drawn.resources.replaceKey("/XObject", images);
      // A PDF image fills the unit square, so this matrix stretches it to the whole box whatever
      // its own proportions. q and Q keep the scaling local.
      drawn.content = "q " + numbers({w, 0, 0, h, 0, 0}) + " cm /Im1 Do Q\n";
    } else {
      const std::string text = patch.stamp_text();
      const auto font = font_for(text, "annotation.stamp_text");
      if (!font) return std::unexpected(font.error());
      const auto lines = lines_of(text);
      double size = patch.has_font_size() && patch.font_size() > 0 ? patch.font_size() : 24;
      double widest = 0;
      for (const auto& l : lines) widest = std::max(widest, font->width(l, size));
      // The text is made smaller until it fits its frame.
      if (widest > w * 0.9) size *= w * 0.9 / widest;
      // Width is handled first, then height. For a box 100 by 30 and two lines, size 24 with a
      // widest line of 180 drops to 24 * 90 / 180 = 12, and the height then limits it to 30 * 0.8
      // / (2 * 1.2) = 10.
      size = std::min(size, h * 0.8 / (static_cast<double>(lines.size()) * 1.2));
      drawn.content = stroke + frame + " S\n" + centred_text(lines, w, h, size, color, *font);
      drawn.resources.replaceKey("/Font", font_resources(pdf, *font));
    }
  } else {
    return std::unexpected(AnnotationMisfit{"annotation.subtype",
                                            "the engine does not write this kind of annotation"});
  }
  return drawn;
}

// A colour in the patch wins; otherwise the subtype has a default. write_annotation puts a /C the
// annotation already has ahead of these defaults.
std::vector<double> patch_color(const v2::DtoAnnotationPatch& patch, const std::string& subtype) {
  if (patch.has_color())
    return {patch.color().item_1(), patch.color().item_2(), patch.color().item_3()};
  if (subtype == "Highlight" || subtype == "Text") return {1, 0.8, 0};
  if (subtype == "Stamp") return {0.75, 0.12, 0.12};
  return {0, 0, 0};
}

// It writes as many components as it is given, so a kept grey or CMYK /C keeps its number of
// components.
Handle rgb_array(const std::vector<double>& color) {
  auto out = Handle::newArray();
  for (double c : color) out.appendItem(Handle::newReal(c, 3));
  return out;
}

// Writes the annotation's dictionary and appearance from the patch over what it had: a created
// annotation from nothing, an updated one keeping what the patch does not change.
std::optional<AnnotationMisfit> write_annotation(QPDF& pdf, Handle annotation, const Box& box,
                                                 const v2::DtoAnnotationPatch& patch) {
  const std::string subtype = patch.has_subtype()
                                  ? patch.subtype()
                                  : (annotation.getKey("/Subtype").isName()
                                         ? annotation.getKey("/Subtype").getName().substr(1)
                                         : "");
  // Refused before the first key is replaced, so an existing annotation of another kind is not
  // half turned into one of these.
  if (!written_subtypes().contains(subtype))
    return AnnotationMisfit{"annotation.subtype",
                            "the engine does not write this kind of annotation"};
  annotation.replaceKey("/Type", Handle::newName("/Annot"));
  annotation.replaceKey("/Subtype", Handle::newName("/" + subtype));
  if (patch.has_rect()) {
    const auto& r = patch.rect();
    // Model corners may come in any order. The larger model y is the lower edge, so it becomes the
    // smaller PDF y: with the top at 792, edges at 142 and 192 become 650 and 600, written lower
    // edge first.
    annotation.replaceKey("/Rect",
                          Handle::parse("[" +
                                        numbers({pdf_x(box, std::min(r.item_1(), r.item_3())),
                                                 pdf_y(box, std::max(r.item_2(), r.item_4())),
                                                 pdf_x(box, std::max(r.item_1(), r.item_3())),
                                                 pdf_y(box, std::min(r.item_2(), r.item_4()))}) +
                                        "]"));
  }
  // Read back from the dictionary, so one check covers a new box and a kept one; a create without
  // a box fails here. The values have also been rounded as they were stored, and the appearance is
  // sized from the same numbers.
  const auto rect = numbers_of(annotation.getKey("/Rect"));
  if (rect.size() != 4 || rect[2] - rect[0] <= 0 || rect[3] - rect[1] <= 0)
    return AnnotationMisfit{"annotation.rect", "the annotation needs a box of some size"};
  const double x0 = rect[0], y0 = rect[1], w = rect[2] - rect[0], h = rect[3] - rect[1];
  if (patch.has_contents())
    annotation.replaceKey("/Contents", Handle::newUnicodeString(patch.contents()));
  if (patch.has_author()) annotation.replaceKey("/T", Handle::newUnicodeString(patch.author()));
  std::vector<double> color = patch_color(patch, subtype);
  // An update that names no colour keeps the annotation's own instead of falling back to the
  // subtype's default.
  if (!patch.has_color() && annotation.getKey("/C").isArray())
    color = numbers_of(annotation.getKey("/C"));
  annotation.replaceKey("/C", rgb_array(color));
  if (patch.has_fill())
    annotation.replaceKey(
        "/IC", rgb_array({patch.fill().item_1(), patch.fill().item_2(), patch.fill().item_3()}));
  if (patch.has_opacity()) annotation.replaceKey("/CA", Handle::newReal(patch.opacity(), 3));
  if (patch.has_border_width()) {
    annotation.replaceKey("/BS", Handle::parse("<< /W " + number(patch.border_width()) + " >>"));
  }
  annotation.replaceKey("/F", Handle::newInteger(4));  // printed
  if (subtype == "Text") {
    // A change that names no icon keeps the one the note has.
    auto kept = annotation.getKey("/Name");
    const std::string icon = is_note_icon(patch.icon()) ? patch.icon()
                             : kept.isName() && is_note_icon(kept.getName().substr(1))
                                 ? kept.getName().substr(1)
                                 : std::string(kDefaultNoteIcon);
    // Must be set before the drawing patch is filled in below, which takes its icon from this key.
    annotation.replaceKey("/Name", Handle::newName("/" + icon));
  }
  if (subtype == "FreeText") {
    // The same size rule as in draw(), so the size that a reading finds in /DA is the one the text
    // is drawn with.
    const double size = patch.has_font_size() && patch.font_size() > 0 ? patch.font_size() : 12;
    annotation.replaceKey("/DA",
                          Handle::newString("/Helv " + number(size) + " Tf " + rgb(color, "rg")));
  }
  // Points: the patch's in the page model, the appearance's relative to the box.
  std::vector<double> in_box;
  std::vector<double> points;
  for (double p : patch.points().items()) points.push_back(p);
  if (!points.empty()) {
    std::string pdf_points = "[";
    for (std::size_t i = 0; i + 1 < points.size(); i += 2) {
      // Each point is kept twice: in user space for the dictionary and relative to the box's
      // lower-left corner for drawing. With the top at 792 and a /Rect starting at 72 600, the
      // model point (82, 152) is stored as 82 640 and drawn at 10 40.
      const double px = pdf_x(box, points[i]), py = pdf_y(box, points[i + 1]);
      pdf_points += numbers({px, py}) + " ";
      in_box.push_back(px - x0);
      in_box.push_back(py - y0);
    }
    annotation.replaceKey(subtype == "Line" ? "/L" : "/QuadPoints",
                          Handle::parse(pdf_points + "]"));
  } else if (subtype == "Highlight" || subtype == "Underline" || subtype == "StrikeOut" ||
             subtype == "Squiggly") {
    // A markup without points covers its whole box with one quadrilateral, the upper two corners
    // first and then the lower two.
    annotation.replaceKey(
        "/QuadPoints",
        Handle::parse("[" + numbers({x0, y0 + h, x0 + w, y0 + h, x0, y0, x0 + w, y0}) + "]"));
  }
  if (subtype == "Line") {
    annotation.replaceKey(
        "/LE",
        Handle::parse(patch.end_arrow() == "closed" ? "[/None /ClosedArrow]" : "[/None /None]"));
    // An update that moves no points is redrawn from the stored /L. Those ends are already in user
    // space, so only the box's corner is subtracted. If there are none, draw() refuses the line.
    if (in_box.empty()) {
      const auto ends = numbers_of(annotation.getKey("/L"));
      for (std::size_t i = 0; i + 1 < ends.size(); i += 2) {
        in_box.push_back(ends[i] - x0);
        in_box.push_back(ends[i + 1] - y0);
      }
    }
  }
  // The copy is completed with values the dictionary already holds, as the appearance is drawn
  // anew each time. `patch` itself must stay as it came, because its has_ checks decide which keys
  // are written.
  v2::DtoAnnotationPatch drawn_patch = patch;
  if (subtype == "Text") drawn_patch.set_icon(annotation.getKey("/Name").getName().substr(1));
  if (subtype == "Ink") {
    std::string ink_list = "[";
    for (auto& stroke : *drawn_patch.mutable_ink()->mutable_items()) {
      ink_list += "[";
      for (int i = 0; i + 1 < stroke.items_size(); i += 2) {
        // One pass serves both uses: /InkList gets user space coordinates, while the copy's
        // strokes are overwritten with coordinates relative to the box for draw().
        const double px = pdf_x(box, stroke.items(i)), py = pdf_y(box, stroke.items(i + 1));
        ink_list += numbers({px, py}) + " ";
        stroke.set_items(i, px - x0);
        stroke.set_items(i + 1, py - y0);
      }
      ink_list += "]";
    }
    if (patch.has_ink()) annotation.replaceKey("/InkList", Handle::parse(ink_list + "]"));
  }
  if (subtype == "FreeText" && !patch.has_contents())
    drawn_patch.set_contents(text_of(annotation.getKey("/Contents")));
  if (subtype == "Stamp") {
    if (patch.has_stamp_text()) {
      annotation.replaceKey("/KelvorStampText", Handle::newUnicodeString(patch.stamp_text()));
    } else {
      // A change that leaves the text alone still has to draw it, so the stored text goes into the
      // copy; the shape is treated the same way below.
      drawn_patch.set_stamp_text(text_of(annotation.getKey("/KelvorStampText")));
    }
    if (patch.has_image_asset_id()) {
      annotation.replaceKey("/KelvorStampImage", Handle::newUnicodeString(patch.image_asset_id()));
    }
    if (patch.has_stamp_shape())
      annotation.replaceKey("/KelvorStampShape", Handle::newUnicodeString(patch.stamp_shape()));
    else
      drawn_patch.set_stamp_shape(text_of(annotation.getKey("/KelvorStampShape")));
    // The template id and version are only recorded for a later reading; they have no part in the
    // drawing.
    if (patch.has_stamp_template_id())
      annotation.replaceKey("/KelvorStampTemplate",
                            Handle::newUnicodeString(patch.stamp_template_id()));
    if (patch.has_stamp_template_version())
      annotation.replaceKey("/KelvorStampVersion",
                            Handle::newUnicodeString(patch.stamp_template_version()));
    // The name is the same whatever the stamp shows; what it looks like comes from the appearance
    // stream.
    annotation.replaceKey("/Name", Handle::newName("/Approved"));
  }
  auto appearance = draw(pdf, drawn_patch, subtype, w, h, color, in_box);
  // The dictionary has been changed by now. That does no harm to the caller's document, because a
  // misfit makes edit_document_annotations drop the whole open copy.
  if (!appearance) return appearance.error();
  auto stream = Handle::newStream(&pdf, appearance->content);
  auto dict = stream.getDict();
  dict.replaceKey("/Type", Handle::newName("/XObject"));
  dict.replaceKey("/Subtype", Handle::newName("/Form"));
  // The box has the size of /Rect and the matrix is the identity, so a viewer places the drawing
  // without scaling it.
  dict.replaceKey("/BBox", Handle::parse("[0 0 " + numbers({w, h}) + "]"));
  dict.replaceKey("/Matrix", Handle::parse("[1 0 0 1 0 0]"));
  dict.replaceKey("/Resources", appearance->resources);
  auto ap = Handle::newDictionary();
  ap.replaceKey("/N", stream);
  // /AP is replaced as a whole, so no older rollover or pressed appearance outlives the change.
  annotation.replaceKey("/AP", ap);
  return std::nullopt;
}

// The index in /Annots of the annotation `id` on `page`; none when it is not there.
std::optional<int> find_annotation(Handle annots, std::uint32_t page, const std::string& id) {
  if (!annots.isArray()) return std::nullopt;
  for (int i = 0; i < annots.getArrayNItems(); ++i) {
    // Ids are worked out from the list as it stands now, and the first match wins when two entries
    // share a name.
    if (annotation_id(annots.getArrayItem(i), page, i) == id) return i;
  }
  return std::nullopt;
}

std::optional<AnnotationMisfit> apply_edit(QPDF& pdf, const AnnotationEdit& edit) {
  auto pages = pdf.getAllPages();
  // Pages count from 0, so an edit for page 3 of a three-page document is reported as not found.
  if (edit.page >= pages.size()) return AnnotationMisfit{"page", "no such page", true};
  QPDFPageObjectHelper page(pages[edit.page]);
  const Box box = crop_box(page);
  auto page_object = page.getObjectHandle();
  auto annots = page_object.getKey("/Annots");
  if (!annots.isArray()) {
    annots = Handle::newArray();
    // Handles share the object they refer to, so entries appended or erased through `annots` below
    // change the page itself.
    page_object.replaceKey("/Annots", annots);
  }
  const auto& patch = edit.patch;
  if (patch.action() == "create") {
    // The annotation is made an indirect object so that others, such as a reply's /IRT, can refer
    // to it.
    auto annotation = pdf.makeIndirectObject(Handle::newDictionary());
    annotation.replaceKey("/P", page_object);
    const std::string name = patch.client_id().empty()
                                 ? "annotation-" + std::to_string(annots.getArrayNItems() + 1)
                                 : patch.client_id();
    annotation.replaceKey("/NM", Handle::newUnicodeString(name));
    if (!patch.reply_to_id().empty()) {
      // The lookup covers this page only, but includes annotations created by earlier edits of the
      // batch.
      auto replied = find_annotation(annots, edit.page, patch.reply_to_id());
      if (!replied)
        return AnnotationMisfit{"annotation.reply_to_id", "no such annotation on the page", true};
      annotation.replaceKey("/IRT", annots.getArrayItem(*replied));
    }
    if (auto misfit = write_annotation(pdf, annotation, box, patch)) return misfit;
    // Appended only once it has been written in full, so a refused annotation never enters the
    // page's list.
    annots.appendItem(annotation);
    return std::nullopt;
  }
  auto index = find_annotation(annots, edit.page, patch.annotation_id());
  if (!index)
    return AnnotationMisfit{"annotation.annotation_id", "no such annotation on the page", true};
  if (patch.action() == "update") {
    return write_annotation(pdf, annots.getArrayItem(*index), box, patch);
  }
  // A deletion takes the annotation's pop-up and the replies named with it along.
  std::set<std::string> removed(patch.related_ids().items().begin(),
                                patch.related_ids().items().end());
  removed.insert(patch.annotation_id());
  const auto target = annots.getArrayItem(*index).getObjGen();
  // Going from the end keeps the places of the entries still to be visited, and with them their
  // position-based ids, valid after each erase.
  for (int i = annots.getArrayNItems() - 1; i >= 0; --i) {
    auto item = annots.getArrayItem(i);
    const bool popup_of = item.getKey("/Parent").getObjGen() == target;
    if (removed.contains(annotation_id(item, edit.page, i)) || popup_of) annots.eraseItem(i);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::vector<v2::DtoNativeAnnotation>> read_document_annotations(
    std::string_view bytes, std::optional<std::uint32_t> page) {
  try {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    // qpdf reads from the caller's memory and does not copy it, so `bytes` must stay valid for as
    // long as `pdf` lives; here that ends with the function.
    pdf.processMemoryFile("document", bytes.data(), bytes.size());
    std::vector<v2::DtoNativeAnnotation> items;
    auto pages = pdf.getAllPages();
    for (std::uint32_t n = 0; n < pages.size(); ++n) {
      // A page number beyond the document matches nothing and gives an empty list, not the failure
      // value.
      if (page && *page != n) continue;
      QPDFPageObjectHelper helper(pages[n]);
      const Box box = crop_box(helper);
      auto annots = pages[n].getKey("/Annots");
      if (!annots.isArray()) continue;
      // Filled for the whole page before any annotation is read, because a reply may stand before
      // the one it answers. Pop-ups take part, so places are counted as in the edits.
      std::map<QPDFObjGen, std::string> ids;
      for (int i = 0; i < annots.getArrayNItems(); ++i)
        ids[annots.getArrayItem(i).getObjGen()] = annotation_id(annots.getArrayItem(i), n, i);
      for (int i = 0; i < annots.getArrayNItems(); ++i) {
        auto annotation = annots.getArrayItem(i);
        if (!annotation.isDictionary() || annotation.getKey("/Subtype").isNameAndEquals("/Popup"))
          continue;
        read_one(annotation, n, i, box, ids, items.emplace_back());
      }
    }
    return items;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::expected<std::string, AnnotationMisfit> edit_document_annotations(
    std::string_view bytes, const std::vector<AnnotationEdit>& edits) {
  try {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.processMemoryFile("document", bytes.data(), bytes.size());
    for (const auto& edit : edits) {
      if (auto misfit = apply_edit(pdf, edit)) {
        // apply_edit leaves the batch position unset, so it is added here, where the edit is
        // known.
        misfit->operation = edit.operation;
        return std::unexpected(*misfit);
      }
    }
    // An empty batch also gets here, so the document is written anew even when nothing was
    // changed.
    return written_pdf(pdf);
  } catch (const std::exception& e) {
    return std::unexpected(AnnotationMisfit{"annotation", e.what()});
  }
}

std::optional<std::string> annotations_hidden(std::string_view bytes, bool hide_all,
                                              const std::vector<std::string>& hidden_ids) {
  try {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.processMemoryFile("document", bytes.data(), bytes.size());
    const std::set<std::string> hidden(hidden_ids.begin(), hidden_ids.end());
    bool removed = false;
    auto pages = pdf.getAllPages();
    for (std::uint32_t n = 0; n < pages.size(); ++n) {
      auto annots = pages[n].getKey("/Annots");
      if (!annots.isArray()) continue;
      // Runs from the end so that erasing an entry does not skip the next one or shift the
      // position-based ids still to be compared.
      for (int i = annots.getArrayNItems() - 1; i >= 0; --i) {
        auto item = annots.getArrayItem(i);
        auto subtype = item.getKey("/Subtype");
        const std::string kind = subtype.isName() ? subtype.getName().substr(1) : "";
        // Pop-ups go along with hide_all, so no note window is left behind without its annotation.
        const bool review = is_review(kind) || kind == "Popup";
        if ((hide_all && review) || hidden.contains(annotation_id(item, n, i))) {
          annots.eraseItem(i);
          removed = true;
        }
      }
    }
    // Nothing hidden: the document as it is.
    if (!removed) return std::string(bytes);
    return written_pdf(pdf);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace wendle::standin
