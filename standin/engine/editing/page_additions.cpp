/*
 * Draws images and icons onto the pages of a PDF held in memory and returns the rewritten bytes,
 * or the first misfit met. Each addition's box is turned into PDF user space, its resources are
 * named in the page's dictionary, and a string of content operators is built and put after the
 * page's content. Additions run in the order given, so a later one is drawn over an earlier one on
 * the same page. All of them change one document that lives for the call, so a misfit discards
 * what was drawn before it.
 */
#include "standin/engine/editing/page_additions.hpp"

#include <algorithm>
#include <cmath>
#include <exception>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include "standin/engine/assets/library_image.hpp"
#include "standin/engine/reading/content_number.hpp"
#include "standin/engine/reading/written_pdf.hpp"
#include "standin/engine/resources/icon_catalogue.hpp"

namespace wendle::standin {
namespace {

namespace v2 = kelvor::sidecar::v2;
using Handle = QPDFObjectHandle;

struct Placed {
  double x = 0, y = 0, w = 0, h = 0;  // PDF user space, lower-left corner
};

// A page model box [x0, y0, x1, y1] (y down from the crop box's top) in PDF user space.
Placed placed(QPDFPageObjectHelper& page, double x0, double y0, double x1, double y1) {
  // A PDF rectangle may name its corners in either order, hence the max and min. With a crop box
  // of 0 0 600 800, the model box 100, 50, 300, 150 becomes x 100, y 650, w 200, h 100.
  auto box = page.getCropBox(false, false).getArrayAsRectangle();
  const double top = std::max(box.lly, box.ury);
  const double left = std::min(box.llx, box.urx);
  return {left + std::min(x0, x1), top - std::max(y0, y1), std::abs(x1 - x0), std::abs(y1 - y0)};
}

// A name for `value` in the page's resources of `kind`, new to them.
std::string add_resource(QPDFPageObjectHelper& page, const char* kind, const char* stem,
                         Handle value) {
  // Asks for a copy of its own when the page inherits or shares its resources, so that setting an
  // entry leaves the dictionary of other pages alone.
  auto resources = page.getAttribute("/Resources", true);
  if (!resources.isDictionary()) {
    resources = Handle::newDictionary();
    page.getObjectHandle().replaceKey("/Resources", resources);
  }
  auto dict = resources.getKey(kind);
  if (!dict.isDictionary()) {
    dict = Handle::newDictionary();
    resources.replaceKey(kind, dict);
  }
  std::string name;
  // The empty name forces a first pass; after that a taken name such as /KvIm1 leads to /KvIm2.
  // Reusing a taken name would make the page's own drawing show the new object.
  for (int n = 1; name.empty() || dict.hasKey(name); ++n)
    name = "/" + std::string(stem) + std::to_string(n);
  dict.replaceKey(name, value);
  return name;
}

// Draws `content` after the page's own, which is kept in a graphics state of its own.
void draw_after(QPDF& pdf, QPDFPageObjectHelper& page, const std::string& content) {
  // The page's content may end with a changed matrix, clip or colour. This q and the Q after that
  // content undo those, so the addition's coordinates start from plain user space.
  page.addPageContents(Handle::newStream(&pdf, "q\n"), true);
  page.addPageContents(Handle::newStream(&pdf, "Q\nq\n" + content + "Q\n"), false);
}

std::optional<AdditionMisfit> add_image(QPDF& pdf, QPDFPageObjectHelper& page,
                                        const v2::DtoEditorTextPreviewOperation12& op, int index) {
  auto image = library_image_xobject(pdf, op.asset_id());
  if (!image)
    return AdditionMisfit{index, "command.operations.asset_id",
                          "the image is not in the image library"};
  const auto& b = op.bbox();
  const Placed box = placed(page, b.item_1(), b.item_2(), b.item_3(), b.item_4());
  // Sizes are absolute differences by now, so swapped corners pass and a zero width or height is
  // refused.
  if (box.w <= 0 || box.h <= 0)
    return AdditionMisfit{index, "command.operations.bbox", "the box has no size"};
  double w = box.w, h = box.h;
  if (op.fit() != "stretch") {
    // "contain": the image keeps its proportions inside the box, centred.
    const double iw = image->getDict().getKey("/Width").getNumericValue();
    const double ih = image->getDict().getKey("/Height").getNumericValue();
    // The tighter side decides: an image of 400 by 200 in a box of 100 by 100 gets scale 0.25,
    // becomes 100 by 50 and sits 25 above the box's bottom.
    const double scale = std::min(box.w / iw, box.h / ih);
    w = iw * scale;
    h = ih * scale;
  }
  const double x = box.x + (box.w - w) / 2, y = box.y + (box.h - h) / 2;
  const std::string name = add_resource(page, "/XObject", "KvIm", *image);
  std::string content;
  // Full opacity needs no graphics state. A negative value counts as 0, and the Q that draw_after
  // appends ends the effect.
  if (op.has_opacity() && op.opacity() < 1) {
    const std::string state =
        add_resource(page, "/ExtGState", "KvGs",
                     Handle::parse("<< /ca " + content_number(std::max(0.0, op.opacity())) +
                                   " /CA " + content_number(std::max(0.0, op.opacity())) + " >>"));
    content += state + " gs\n";
  }
  const double turn = op.rotation() * M_PI / 180;
  // Turned clockwise about the box's centre.
  const double cx = x + w / 2, cy = y + h / 2;
  // The matrix written last acts first: the image's unit square is sized and centred on the
  // origin, then turned, then moved to the centre. A turned image is not fitted again, so its
  // corners may pass the box.
  content += "1 0 0 1 " + content_number(cx) + " " + content_number(cy) + " cm " +
             content_number(std::cos(turn)) + " " + content_number(-std::sin(turn)) + " " +
             content_number(std::sin(turn)) + " " + content_number(std::cos(turn)) + " 0 0 cm " +
             content_number(w) + " 0 0 " + content_number(h) + " " + content_number(-w / 2) + " " +
             content_number(-h / 2) + " cm " + name + " Do\n";
  draw_after(pdf, page, content);
  return std::nullopt;
}

std::optional<AdditionMisfit> add_icon(QPDF& pdf, QPDFPageObjectHelper& page,
                                       const v2::DtoEditorTextPreviewOperation9& op, int index) {
  v2::IconRequest request;
  request.set_name(op.icon_name());
  v2::DtoIconifyIcon icon;
  if (!get_catalogue_icon(request, icon).ok())
    return AdditionMisfit{index, "command.operations.icon_name", "no such icon"};
  const auto& b = op.bbox();
  const Placed box = placed(page, b.item_1(), b.item_2(), b.item_3(), b.item_4());
  if (box.w <= 0 || box.h <= 0)
    return AdditionMisfit{index, "command.operations.bbox", "the box has no size"};
  const double side = std::min(box.w, box.h);
  // A box of 60 by 40 at 100, 200 gives side 40 and x 110; icon point 0, 0 then lands on 110, 240
  // and point 1, 1 on 150, 200.
  const double x = box.x + (box.w - side) / 2, y = box.y + (box.h - side) / 2;
  const auto& c = op.color();
  const std::string colour = content_number(c.item_1()) + " " + content_number(c.item_2()) + " " +
                             content_number(c.item_3());
  // Icon units run from the top left, y downward, over one box side.
  std::string content = "1 0 0 1 " + content_number(x) + " " + content_number(y + side) + " cm " +
                        content_number(side) + " 0 0 " + content_number(-side) + " 0 0 cm " +
                        colour + " rg " + colour + " RG\n";
  for (const auto& component : icon.components().items()) {
    std::string path;
    for (const auto& segment : component.segments().items()) {
      const auto& xy = segment.item_2().items();
      std::string points;
      // Operands come before their operator in PDF, and the matrix set above scales them, so they
      // are written in icon units.
      for (double v : xy) points += content_number(v) + " ";
      const std::string& op_name = segment.item_1();
      if (op_name == "M")
        path += points + "m ";
      else if (op_name == "L")
        path += points + "l ";
      else if (op_name == "C")
        path += points + "c ";
      else
        path += "h ";
    }
    // Line settings must precede the path, as PDF allows none between building a path and painting
    // it. The width scales too: 0.05 at side 40 draws 2 points wide.
    content += content_number(component.stroke_width()) + " w " +
               std::to_string(component.line_cap()) + " J " +
               std::to_string(component.line_join()) + " j " + path;
    const bool fill = component.fill(), stroke = component.stroke();
    // Each path needs one painting operator to end it; n ends it without drawing, so it does not
    // run into the next component.
    content += fill && stroke ? (component.even_odd() ? "B*\n" : "B\n")
               : fill         ? (component.even_odd() ? "f*\n" : "f\n")
               : stroke       ? "S\n"
                              : "n\n";
  }
  draw_after(pdf, page, content);
  return std::nullopt;
}

}  // namespace

std::expected<std::string, AdditionMisfit> add_to_pages(
    std::string_view bytes, const std::vector<PageAddition>& additions) {
  try {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    // qpdf reads from these bytes as needed without copying them, so they must stay in place until
    // the document is written.
    pdf.processMemoryFile("document", bytes.data(), bytes.size());
    auto pages = pdf.getAllPages();
    for (const auto& addition : additions) {
      // One of the two pointers must be set; the image wins when both are. Pages count from 0.
      const std::uint32_t number = addition.image ? addition.image->page() : addition.icon->page();
      if (number >= pages.size())
        return std::unexpected(
            AdditionMisfit{addition.index, "command.operations.page", "no such page"});
      QPDFPageObjectHelper page(pages[number]);
      auto misfit = addition.image ? add_image(pdf, page, *addition.image, addition.index)
                                   : add_icon(pdf, page, *addition.icon, addition.index);
      if (misfit) return std::unexpected(*misfit);
    }
    return written_pdf(pdf);
  } catch (const std::exception& e) {
    // Reading, drawing and writing may all throw; the index is then 0, whichever addition was
    // being drawn.
    return std::unexpected(AdditionMisfit{0, "command.operations", e.what()});
  }
}

}  // namespace wendle::standin
