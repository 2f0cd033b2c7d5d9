/*
 * Finds, removes and adds watermarks in a PDF held in memory, with qpdf parsing the bytes anew for
 * each call. Finding gathers the drawings of the reference pages first, then lists, for each
 * requested page, its annotations, its tagged sequences and its drawn marks. Removal takes those
 * marks back: annotations and sequences are known only by their ordinal and drawn marks by byte
 * cuts, so both directions must count alike and work on the same document bytes. One token filter
 * serves both, reading sequence texts when its output is discarded and leaving sequences out when
 * its output is kept. Exceptions end as an empty optional.
 */
#include "standin/engine/watermarks/watermark_marks.hpp"

#include <algorithm>
#include <cmath>
#include <exception>
#include <map>
#include <qpdf/Pl_Buffer.hh>
#include <qpdf/Pl_Discard.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <set>
#include <utility>

#include "standin/engine/fonts/library_font_resource.hpp"
#include "standin/engine/reading/content_number.hpp"
#include "standin/engine/reading/written_pdf.hpp"
#include "standin/engine/watermarks/drawn_marks.hpp"
#include "standin/engine/watermarks/page_drawings.hpp"

namespace wendle::standin {
namespace {

using Token = QPDFTokenizer::Token;

// The resource name under which the plain Helvetica is registered; an embedded font gets its name
// from font_resource_name instead.
constexpr const char* kWatermarkFontName = "KelvorWatermarkFont";

// Names are compared without their leading slash, so callers pass "Artifact", not "/Artifact".
bool is_name(const Token& token, std::string_view name) {
  if (token.getType() != QPDFTokenizer::tt_name) return false;
  std::string_view value = token.getValue();
  if (value.starts_with('/')) value.remove_prefix(1);
  return value == name;
}

// The operands of a BDC tag a watermark when the tag is /Artifact and its inline properties name
// /Watermark (a properties name in the resources is not looked up).
bool tags_watermark(const std::vector<Token>& operands) {
  // Spaces and comments are tokens of their own here, so the tag is the first token that is
  // neither. The search for /Watermark starts after it, because the tag itself is not a property.
  auto first = std::ranges::find_if(operands, [](const Token& token) {
    return token.getType() != QPDFTokenizer::tt_space &&
           token.getType() != QPDFTokenizer::tt_comment;
  });
  if (first == operands.end() || !is_name(*first, "Artifact")) return false;
  return std::any_of(first + 1, operands.end(),
                     [](const Token& token) { return is_name(token, "Watermark"); });
}

// The /ActualText of a BDC's inline properties (UTF-8); none when they have none.
std::optional<std::string> actual_text(const std::vector<Token>& operands) {
  for (auto it = operands.begin(); it != operands.end(); ++it) {
    if (!is_name(*it, "ActualText")) continue;
    // Only spaces are skipped between the key and its value; whatever else comes next has to be a
    // string, or the sequence counts as having no /ActualText.
    auto value = std::find_if(it + 1, operands.end(), [](const Token& token) {
      return token.getType() != QPDFTokenizer::tt_space;
    });
    if (value == operands.end() || value->getType() != QPDFTokenizer::tt_string)
      return std::nullopt;
    // Going through a qpdf string object decodes the PDF text encoding, UTF-16 with its byte order
    // mark included, into UTF-8. This is the way back from the newUnicodeString that
    // watermark_content writes.
    return QPDFObjectHandle::newString(value->getValue()).getUTF8Value();
  }
  return std::nullopt;
}

// The four text-showing operators of a content stream. The last two also move to the next line,
// and the double quote takes two numbers before its string, which the filter passes over because
// it collects strings alone.
bool is_show(std::string_view op) { return op == "Tj" || op == "TJ" || op == "'" || op == "\""; }

// Passes a page's content through token by token, finds its watermark sequences (their text is
// collected from their show operators) and leaves out those whose ordinal is in `drop`.
class WatermarkSequenceFilter final : public QPDFObjectHandle::TokenFilter {
 public:
  explicit WatermarkSequenceFilter(std::set<std::size_t> drop) : drop_(std::move(drop)) {}

  // Operands come before their operator, so tokens are held in `pending_` until a word arrives and
  // shows whether they belong to a watermark's BDC. Only then are they written or thrown away;
  // writing them at once would leave the operands of a dropped BDC behind.
  void handleToken(const Token& token) override {
    if (depth_ > 0) {
      inside(token);
      return;
    }
    if (token.getType() != QPDFTokenizer::tt_word) {
      pending_.push_back(token);
      return;
    }
    if (token.getValue() == "BDC" && tags_watermark(pending_)) {
      depth_ = 1;
      // The number of texts met so far is this sequence's ordinal, so it must be read before the
      // push below. A watermark sequence nested in another is handled by `inside` and gets no
      // ordinal of its own.
      dropping_ = drop_.contains(texts_.size());
      // A sequence whose properties carry its text (the engine's own in an embedded font do)
      // reads as that text, the others as the strings they show.
      auto actual = actual_text(pending_);
      has_actual_text_ = actual.has_value();
      texts_.push_back(actual.value_or(std::string()));
      if (dropping_) {
        pending_.clear();
        // The newline stands in for the whole sequence and keeps its neighbours apart. Dropping
        // what watermark_content wrote leaves "q", blank lines and "Q", which draws nothing.
        writeToken(Token(QPDFTokenizer::tt_space, "\n"));
        return;
      }
    }
    flush();
    writeToken(token);
  }

  // Operands or spaces after the last operator are still pending at the end and would be lost
  // without this.
  void handleEOF() override { flush(); }

  // The text of every watermark sequence met, in order.
  [[nodiscard]] const std::vector<std::string>& texts() const { return texts_; }

 private:
  // Handles the tokens after a watermark's BDC up to and including its EMC. The EMC is tested for
  // writing before the depth falls, so a dropped sequence loses its closing operator along with
  // its opening one.
  void inside(const Token& token) {
    if (!dropping_) writeToken(token);
    // Strings are joined until the next operator decides their use: `[(Dra) -20 (ft)] TJ` gives
    // "Draft", as the spacing number is no string. Any other operator discards them.
    if (token.getType() == QPDFTokenizer::tt_string) strings_ += token.getValue();
    if (token.getType() != QPDFTokenizer::tt_word) return;
    const std::string& op = token.getValue();
    if (is_show(op) && !has_actual_text_) texts_.back() += strings_;
    strings_.clear();
    // Nested marked content must be counted, or its EMC would end the watermark early. With one
    // BMC inside, the depth goes 1, 2, 1, 0, and only the last EMC closes the sequence.
    if (op == "BDC" || op == "BMC") ++depth_;
    if (op == "EMC") --depth_;
  }

  void flush() {
    for (const Token& token : pending_) writeToken(token);
    pending_.clear();
  }

  // Ordinals of the sequences to leave out; empty when the filter only reads.
  std::set<std::size_t> drop_;
  // Tokens since the last operator outside a watermark, in order and with their spaces, so that
  // flushing them restores the content.
  std::vector<Token> pending_;
  // One entry for each watermark sequence, dropped ones included, so its size is the next ordinal.
  std::vector<std::string> texts_;
  std::string strings_;
  // Open marked-content levels counted from the watermark's own BDC; 0 means outside a watermark.
  int depth_ = 0;
  // Set anew at each watermark's BDC and consulted only while `depth_` is above 0, so its old
  // value between sequences does no harm.
  bool dropping_ = false;
  bool has_actual_text_ = false;
};

// Orders the corners as left, bottom, right, top however the file wrote them. Later widths and
// heights are therefore not negative, which the clamps in declared_marks need.
std::array<double, 4> rectangle_of(QPDFObjectHandle box) {
  const auto rect = box.getArrayAsRectangle();
  return {std::min(rect.llx, rect.urx), std::min(rect.lly, rect.ury), std::max(rect.llx, rect.urx),
          std::max(rect.lly, rect.ury)};
}

bool is_watermark_annotation(QPDFObjectHandle annotation) {
  return annotation.isDictionary() && annotation.getKey("/Subtype").isNameAndEquals("/Watermark");
}

// A box of default user space as the page model has it (see `WatermarkMark::bbox`).
std::array<double, 4> on_page(const std::array<double, 4>& user,
                              const std::array<double, 4>& crop) {
  // Top and bottom change places because y is turned over. With the crop box 10, 20, 610, 820, the
  // box 100, 700, 200, 750 becomes 90, 70, 190, 120.
  return {user[0] - crop[0], crop[3] - user[3], user[2] - crop[0], crop[3] - user[1]};
}

// A declared mark's one rule, as its evidence and reason name it.
void declare(WatermarkMark& mark) {
  const char* rule =
      mark.form == MarkForm::annotation ? "pdf_watermark_annotation" : "pdf_watermark_artifact";
  // A declared mark is judged by its text alone: one without text is called "path", even if it
  // shows an image. So `text` must be filled in before this call.
  mark.kind = mark.text.empty() ? "path" : "text";
  mark.rules = {rule};
  mark.reasons = {rule};
  mark.evidence = {MarkEvidence{rule, true, {}, {}}};
}

// What the sequence `ordinal` of the page draws, as one box; none when it draws nothing measured.
std::optional<PageBox> sequence_box(const PageDrawings& drawings, std::size_t ordinal) {
  std::optional<PageBox> box;
  for (const Drawing& drawing : drawings.drawings) {
    // Drawings are matched by sequence number, so the page's drawings must number watermark
    // sequences in the same order as WatermarkSequenceFilter does.
    if (drawing.sequence != ordinal) continue;
    for (const PageQuad& quad : drawing.footprint) box = box ? box->united(quad.box()) : quad.box();
  }
  return box;
}

std::vector<WatermarkMark> declared_marks(QPDFPageObjectHelper& page, std::uint32_t index,
                                          const PageDrawings& drawings) {
  std::vector<WatermarkMark> marks;
  const auto crop = rectangle_of(page.getCropBox(false));
  const double width = crop[2] - crop[0];
  const double height = crop[3] - crop[1];
  QPDFObjectHandle annotations = page.getObjectHandle().getKey("/Annots");
  if (annotations.isArray()) {
    std::size_t ordinal = 0;
    for (QPDFObjectHandle annotation : annotations.aitems()) {
      // The ordinal counts watermark annotations only, not places in /Annots: for a link, a
      // watermark, a note and a watermark, the marks get 0 and 1. drop_annotations has to count
      // the same way.
      if (!is_watermark_annotation(annotation)) continue;
      WatermarkMark mark{.page = index, .form = MarkForm::annotation, .ordinal = ordinal++};
      if (QPDFObjectHandle contents = annotation.getKey("/Contents"); contents.isString())
        mark.text = contents.getUTF8Value();
      // Without a valid /Rect the box stays all zeros. Unlike a sequence's box, an annotation's is
      // not clamped to the page.
      if (QPDFObjectHandle rect = annotation.getKey("/Rect"); rect.isRectangle())
        mark.bbox = on_page(rectangle_of(rect), crop);
      declare(mark);
      marks.push_back(std::move(mark));
    }
  }
  // An empty drop set makes this a reading pass: the filter still passes the content through, but
  // only the texts it collects are used.
  WatermarkSequenceFilter filter({});
  Pl_Discard discard;
  page.filterContents(&filter, &discard);
  for (std::size_t ordinal = 0; ordinal < filter.texts().size(); ++ordinal) {
    WatermarkMark mark{.page = index,
                       .form = MarkForm::marked_content,
                       .ordinal = ordinal,
                       .text = filter.texts()[ordinal],
                       .bbox = {0, 0, width, height}};
    if (auto box = sequence_box(drawings, ordinal)) {
      // Parts outside the crop box are cut off: on a page 600 wide, a box from -50 to 650 becomes
      // 0 to 600.
      mark.bbox = {std::clamp(box->x0, 0.0, width), std::clamp(box->y0, 0.0, height),
                   std::clamp(box->x1, 0.0, width), std::clamp(box->y1, 0.0, height)};
    }
    declare(mark);
    marks.push_back(std::move(mark));
  }
  return marks;
}

// The page's content as `filter` passes it, as the page's one content stream.
void replace_contents(QPDF& pdf, QPDFPageObjectHelper& page,
                      QPDFObjectHandle::TokenFilter& filter) {
  Pl_Buffer content("filtered content");
  page.filterContents(&filter, &content);
  // Pl_Buffer gives out its data only once it is finished, so this must come before the buffer is
  // fetched.
  content.finish();
  auto buffer = content.getBufferSharedPointer();
  const std::string data(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
  // The new stream replaces the page's /Contents, even where that was an array of several streams;
  // the filter has already read them all as one.
  page.getObjectHandle().replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, data));
}

void drop_annotations(QPDFPageObjectHelper& page, const std::set<std::size_t>& drop) {
  QPDFObjectHandle annotations = page.getObjectHandle().getKey("/Annots");
  if (!annotations.isArray()) return;
  QPDFObjectHandle kept = QPDFObjectHandle::newArray();
  std::size_t ordinal = 0;
  for (QPDFObjectHandle annotation : annotations.aitems()) {
    // The `&&` matters: `ordinal` advances only for watermark annotations, in step with
    // declared_marks. All drops happen in one pass, so removing number 0 does not renumber number
    // 1.
    if (is_watermark_annotation(annotation) && drop.contains(ordinal++)) continue;
    kept.appendItem(annotation);
  }
  // An /Annots array left with no entries is taken out rather than written empty.
  if (kept.getArrayNItems() == 0) {
    page.getObjectHandle().removeKey("/Annots");
  } else {
    page.getObjectHandle().replaceKey("/Annots", kept);
  }
}

// One watermark sequence: `text` centred on the crop box, along its rising diagonal, in the font
// named `font_name`. Text in the embedded font also carries itself as the sequence's /ActualText,
// which the analysis reads rather than the font's codes.
std::string watermark_content(const std::array<double, 4>& box, std::string_view text,
                              const NewTextFont& font, const std::string& font_name) {
  const double width = box[2] - box[0];
  const double height = box[3] - box[1];
  // An eighth of the shorter side, kept between 6 and 96 units: a 612 by 792 page gives 76.5. The
  // text's length plays no part in the size.
  const double size = std::clamp(std::min(width, height) / 8, 6.0, 96.0);
  const double half_length = font.width(text, size) / 2;
  // The angle of the diagonal from bottom left to top right, about 52 degrees for 612 by 792 and
  // 45 for a square page.
  const double angle = std::atan2(height, width);
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  const std::string actual_text =
      font.embedded()
          ? " /ActualText " + QPDFObjectHandle::newUnicodeString(std::string(text)).unparse()
          : "";
  // Tm turns the axes and puts their origin at the centre of the box; Td then moves along the
  // turned axes, back by half the text's length and down by a third of its size, so that the text
  // sits about the centre. The q and Q stand outside the marked content, so they stay balanced
  // when the sequence is dropped.
  return "q\n/Artifact <</Type /Pagination /Subtype /Watermark" + actual_text +
         ">> BDC\n0.6 g\nBT\n/" + font_name + " " + content_number(size) + " Tf\n" +
         content_number(c) + " " + content_number(s) + " " + content_number(-s) + " " +
         content_number(c) + " " + content_number(box[0] + width / 2) + " " +
         content_number(box[1] + height / 2) + " Tm\n" + content_number(-half_length) + " " +
         content_number(-size / 3) + " Td\n" + font.shown(text) + " Tj\nET\nEMC\nQ\n";
}

// Helvetica is one of the standard PDF fonts, so it is named without a font file. Being an
// indirect object, it is written once and shared by all the marked pages.
QPDFObjectHandle helvetica(QPDF& pdf) {
  QPDFObjectHandle font = QPDFObjectHandle::newDictionary();
  font.replaceKey("/Type", QPDFObjectHandle::newName("/Font"));
  font.replaceKey("/Subtype", QPDFObjectHandle::newName("/Type1"));
  font.replaceKey("/BaseFont", QPDFObjectHandle::newName("/Helvetica"));
  font.replaceKey("/Encoding", QPDFObjectHandle::newName("/WinAnsiEncoding"));
  return pdf.makeIndirectObject(font);
}

}  // namespace

std::optional<std::vector<WatermarkMark>> find_watermark_marks(
    std::string_view bytes, std::span<const std::uint32_t> pages) {
  // qpdf reports unreadable input by throwing; nothing of it leaves this function.
  try {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    // qpdf reads from the caller's memory without copying it, so `bytes` has to stay alive as long
    // as `pdf`; "document" is merely the name used in its messages.
    pdf.processMemoryFile("document", bytes.data(), bytes.size());
    auto all = pdf.getAllPages();
    if (std::ranges::any_of(pages, [&](std::uint32_t index) { return index >= all.size(); }))
      return std::nullopt;
    DocumentFonts fonts;
    std::map<std::uint32_t, PageDrawings> drawings;
    // The reference pages must include every listed page, because `drawings.at` below throws for
    // one that is absent and the whole result would then be none.
    for (std::uint32_t index : reference_pages(pages, static_cast<std::uint32_t>(all.size()))) {
      QPDFPageObjectHelper page(all[index]);
      // A page whose content qpdf cannot decode draws nothing the analysis sees; its declared
      // marks are still looked for.
      try {
        drawings.emplace(index, page_drawings(pdf, page, joined_page_content(page), fonts));
      } catch (const std::exception&) {
        drawings.emplace(index, PageDrawings{});
      }
    }
    // The finder takes the drawings of all reference pages together, so they are gathered in full
    // before any page's marks are asked for.
    const DrawnMarkFinder finder(drawings);
    std::vector<WatermarkMark> marks;
    for (std::uint32_t index : pages) {
      QPDFPageObjectHelper page(all[index]);
      auto declared = declared_marks(page, index, drawings.at(index));
      auto drawn = finder.marks_on(index);
      marks.insert(marks.end(), std::make_move_iterator(declared.begin()),
                   std::make_move_iterator(declared.end()));
      marks.insert(marks.end(), std::make_move_iterator(drawn.begin()),
                   std::make_move_iterator(drawn.end()));
    }
    return marks;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::optional<std::string> remove_watermark_marks(std::string_view bytes,
                                                  std::span<const WatermarkMark> marks) {
  try {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.processMemoryFile("document", bytes.data(), bytes.size());
    auto all = pdf.getAllPages();
    struct PageRemoval {
      std::set<std::size_t> annotations;
      std::set<std::size_t> sequences;
      std::vector<ContentCut> cuts;
    };
    // Marks are grouped so that each page is changed once. Their ordinals refer to the document as
    // analysed, and removing marks one by one would shift the ordinals of those still to go. With
    // no marks, the document is simply written again.
    std::map<std::uint32_t, PageRemoval> by_page;
    for (const WatermarkMark& mark : marks) {
      if (mark.page >= all.size()) return std::nullopt;
      PageRemoval& removal = by_page[mark.page];
      switch (mark.form) {
        case MarkForm::annotation:
          removal.annotations.insert(mark.ordinal);
          break;
        case MarkForm::marked_content:
          removal.sequences.insert(mark.ordinal);
          break;
        case MarkForm::drawn:
          removal.cuts.insert(removal.cuts.end(), mark.cuts.begin(), mark.cuts.end());
          break;
      }
    }
    for (auto& [index, removal] : by_page) {
      QPDFPageObjectHelper page(all[index]);
      drop_annotations(page, removal.annotations);
      // The cuts name bytes of the content as it was analysed, so they are made first; the
      // sequences they leave are found again in what remains.
      if (!removal.cuts.empty()) {
        // The cuts apply to the streams as joined_page_content joins them, the same text the
        // drawings were found in. The sequence ordinals are counted again on the result, so they
        // hold only if the cuts leave the watermark BDC operators in place.
        page.getObjectHandle().replaceKey(
            "/Contents", QPDFObjectHandle::newStream(
                             &pdf, cut_content(joined_page_content(page), removal.cuts)));
      }
      if (!removal.sequences.empty()) {
        WatermarkSequenceFilter filter(removal.sequences);
        replace_contents(pdf, page, filter);
      }
    }
    return written_pdf(pdf);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::optional<std::string> add_text_watermark(std::string_view bytes,
                                              std::span<const std::uint32_t> pages,
                                              std::string_view text, const NewTextFont& font) {
  try {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.processMemoryFile("document", bytes.data(), bytes.size());
    auto all = pdf.getAllPages();
    // Made once, before the loop, so that all the pages refer to the same font object.
    QPDFObjectHandle font_object = font.embedded() ? font.in(pdf) : helvetica(pdf);
    for (std::uint32_t index : pages) {
      // Earlier pages may already be changed here, but only in the local `pdf`, so the caller gets
      // none and no half-marked document.
      if (index >= all.size()) return std::nullopt;
      QPDFPageObjectHelper page(all[index]);
      std::string font_name = kWatermarkFontName;
      if (font.embedded()) {
        font_name = font_resource_name(page, font_object);
      } else {
        // The `true` asks qpdf for a copy of resources that are inherited or shared, so that
        // adding the font entry does not write into a dictionary other pages use.
        QPDFObjectHandle resources = page.getAttribute("/Resources", true);
        if (!resources.isDictionary()) {
          resources = QPDFObjectHandle::newDictionary();
          page.getObjectHandle().replaceKey("/Resources", resources);
        }
        if (!resources.getKey("/Font").isDictionary())
          resources.replaceKey("/Font", QPDFObjectHandle::newDictionary());
        resources.getKey("/Font").replaceKey("/" + font_name, font_object);
      }
      // The page's own content is closed in q ... Q, so that whatever state it leaves behind does
      // not move or colour the watermark.
      page.addPageContents(QPDFObjectHandle::newStream(&pdf, "q\n"), true);
      // The leading newline keeps Q from running into the last operator of the page's content, as
      // in "ETQ". The order matters: q goes in front, then Q and the watermark are added behind.
      page.addPageContents(QPDFObjectHandle::newStream(&pdf, "\nQ\n"), false);
      page.addPageContents(
          QPDFObjectHandle::newStream(
              &pdf, watermark_content(rectangle_of(page.getCropBox(false)), text, font, font_name)),
          false);
    }
    return written_pdf(pdf);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::optional<std::vector<std::array<double, 4>>> page_crop_boxes(std::string_view bytes) {
  try {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.processMemoryFile("document", bytes.data(), bytes.size());
    std::vector<std::array<double, 4>> boxes;
    for (QPDFObjectHandle page : pdf.getAllPages()) {
      // These boxes stay in the PDF's own coordinates, y upward, unlike `WatermarkMark::bbox`.
      // qpdf falls back to the media box for a page without a crop box.
      boxes.push_back(rectangle_of(QPDFPageObjectHelper(page).getCropBox(false)));
    }
    return boxes;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace wendle::standin
