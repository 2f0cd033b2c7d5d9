#include "standin/engine/reading/decoded_page_text.hpp"

#include <PDFDoc.h>
#include <Stream.h>
#include <TextOutputDev.h>
#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>

#include <algorithm>
#include <mutex>

#include "base/utf8.hpp"
#include "standin/engine/reading/pdf_document.hpp"

namespace wendle::standin {

void silence_poppler() {
  static std::once_flag once;
  std::call_once(once, [] {
    poppler::set_debug_error_function([](const std::string&, void*) {}, nullptr);
    // poppler's global parameters, which its core reads with, are made by poppler's C++
    // interface with its first document and dropped with its last: one document of it held for
    // the life of the process keeps them for the core's readers of the text, which hold none.
    static const std::string blank = blank_pdf();
    static const poppler::document* const holder =
        poppler::document::load_from_raw_data(blank.data(), static_cast<int>(blank.size()));
    (void)holder;
  });
}

namespace {

// A point of the rotated page poppler lays out, back on the unrotated page of `frame`.
std::pair<double, double> unrotated(double x, double y, const PageFrame& frame) {
  switch (frame.rotation) {
    case 90:
      return {y, frame.height - x};
    case 180:
      return {frame.width - x, frame.height - y};
    case 270:
      return {frame.width - y, x};
    default:
      return {x, y};
  }
}

// A box of poppler's text layout, its far edges as its origin plus its extent (the figures the
// engine has always read, to the last bit).
struct LayoutBox {
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;
};

LayoutBox layout_box(double x_min, double y_min, double x_max, double y_max) {
  return {x_min, y_min, x_min + (x_max - x_min), y_min + (y_max - y_min)};
}

LayoutBox word_box(const TextWord& word) {
  double x_min = 0, y_min = 0, x_max = 0, y_max = 0;
  word.getBBox(&x_min, &y_min, &x_max, &y_max);
  return layout_box(x_min, y_min, x_max, y_max);
}

LayoutBox character_box(const TextWord& word, int index) {
  double x_min = 0, y_min = 0, x_max = 0, y_max = 0;
  word.getCharBBox(index, &x_min, &y_min, &x_max, &y_max);
  return layout_box(x_min, y_min, x_max, y_max);
}

PageBox page_box(const LayoutBox& rect, const PageFrame& frame) {
  const auto a = unrotated(rect.left, rect.top, frame);
  const auto b = unrotated(rect.right, rect.bottom, frame);
  return {std::min(a.first, b.first), std::min(a.second, b.second), std::max(a.first, b.first),
          std::max(a.second, b.second)};
}

// Whether word `next` goes on the line of word `word` in the layout's reading: both run the same
// way, overlap across their baseline by half the smaller one, and `next` starts after `word`'s
// start and no further than half their height past its end. The layout leaves a space between
// words of a line further apart than that; two words without one that lie further apart are in
// different lines or columns (labels of a figure, cells of a table).
bool same_line(const TextWord& word, const TextWord& next) {
  if (word.getRotation() != next.getRotation()) return false;
  const LayoutBox a = word_box(word);
  const LayoutBox b = word_box(next);
  // Along the line and across it, in the direction the words run.
  const bool across_x = word.getRotation() % 2 == 1;
  const double a_from = across_x ? a.left : a.top;
  const double a_to = across_x ? a.right : a.bottom;
  const double b_from = across_x ? b.left : b.top;
  const double b_to = across_x ? b.right : b.bottom;
  const double overlap = std::min(a_to, b_to) - std::max(a_from, b_from);
  const double height = std::min(a_to - a_from, b_to - b_from);
  if (!(overlap > 0.5 * height)) return false;
  double start = 0;
  double end = 0;
  double next_start = 0;
  switch (word.getRotation()) {
    case 1:
      start = a.top, end = a.bottom, next_start = b.top;
      break;
    case 2:
      start = -a.right, end = -a.left, next_start = -b.right;
      break;
    case 3:
      start = -a.bottom, end = -a.top, next_start = -b.bottom;
      break;
    default:
      start = a.left, end = a.right, next_start = b.left;
  }
  return next_start >= start && next_start - end <= 0.5 * height;
}

// The characters of `word` as poppler's C++ interface has always read them, which the engine's
// results keep: its text up to a null character, and up to a character UTF-8 cannot hold (a lone
// surrogate); a character beyond Unicode has no text, and the characters after it take the boxes
// of those before.
void append_word(const TextWord& word, std::uint32_t number, const PageFrame& frame,
                 std::vector<DecodedCharacter>& out) {
  const std::unique_ptr<GooString> utf8(word.getText());
  const std::string_view text(utf8->c_str());
  int index = 0;
  for (std::size_t at = 0; at < text.size(); ++index) {
    const auto next = base::decode_utf8(text, at);
    if (!next.valid) break;
    at += next.length;
    out.push_back(
        {next.code_point, page_box(character_box(word, index), frame), number, false, false});
  }
}

}  // namespace

struct DecodedDocument::Held {
  std::unique_ptr<PDFDoc> document;
};

DecodedDocument::DecodedDocument(std::unique_ptr<Held> held) : held_(std::move(held)) {}
DecodedDocument::~DecodedDocument() = default;

std::unique_ptr<DecodedDocument> DecodedDocument::load(std::string_view bytes) {
  silence_poppler();
  // The stream reads the bytes where they are: they outlive the document. An encrypted document
  // opens only with the empty password.
  auto document = std::make_unique<PDFDoc>(
      new MemStream(bytes.data(), 0, static_cast<Goffset>(bytes.size()), Object(objNull)),
      GooString(""), GooString(""));
  if (!document->isOk()) return nullptr;
  auto held = std::make_unique<Held>();
  held->document = std::move(document);
  return std::unique_ptr<DecodedDocument>(new DecodedDocument(std::move(held)));
}

// The layout is poppler's reading order of words, made as its C++ interface makes it (not
// cropped, unrotated, at 72 dpi), but read through the document's own cross-reference table: the
// interface copies the table for every page, which then reads every object it needs again.
std::vector<DecodedCharacter> DecodedDocument::page_characters(std::uint32_t page,
                                                               const PageFrame& frame) const {
  std::vector<DecodedCharacter> out;
  PDFDoc& document = *held_->document;
  if (page >= static_cast<std::uint32_t>(document.getNumPages())) return out;
  const int number = static_cast<int>(page) + 1;
  if (!document.getPage(number)) return out;
  TextOutputDev layout(nullptr, false, 0, false, false);
  document.displayPageSlice(&layout, number, 72, 72, 0, false, false, false, -1, -1, -1, -1);
  const std::unique_ptr<TextWordList> words = layout.makeWordList();
  if (!words) return out;
  const int count = words->getLength();
  std::size_t characters = 0;
  for (int word = 0; word < count; ++word) characters += words->get(word)->getLength();
  out.reserve(characters);
  for (int word = 0; word < count; ++word) {
    const TextWord& box = *words->get(word);
    const std::size_t first = out.size();
    append_word(box, static_cast<std::uint32_t>(word), frame, out);
    if (out.size() > first) {
      out.back().last_in_word = true;
      out.back().space_after = box.hasSpaceAfter();
      out.back().line_end = word + 1 == count || !same_line(box, *words->get(word + 1));
    }
  }
  return out;
}

}  // namespace wendle::standin
