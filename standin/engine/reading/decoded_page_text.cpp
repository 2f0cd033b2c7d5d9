#include "standin/engine/reading/decoded_page_text.hpp"

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>
#include <poppler/cpp/poppler-page.h>

#include <algorithm>
#include <mutex>

#include "base/utf8.hpp"

namespace wendle::standin {

void silence_poppler() {
  static std::once_flag once;
  std::call_once(
      once, [] { poppler::set_debug_error_function([](const std::string&, void*) {}, nullptr); });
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

PageBox page_box(const poppler::rectf& rect, const PageFrame& frame) {
  const auto a = unrotated(rect.left(), rect.top(), frame);
  const auto b = unrotated(rect.right(), rect.bottom(), frame);
  return {std::min(a.first, b.first), std::min(a.second, b.second), std::max(a.first, b.first),
          std::max(a.second, b.second)};
}

// Whether word `next` goes on the line of word `word` in the layout's reading: both run the same
// way, overlap across their baseline by half the smaller one, and `next` starts after `word`'s
// start and no further than half their height past its end. The layout leaves a space between
// words of a line further apart than that; two words without one that lie further apart are in
// different lines or columns (labels of a figure, cells of a table).
bool same_line(const poppler::text_box& word, const poppler::text_box& next) {
  if (word.rotation() != next.rotation()) return false;
  const poppler::rectf a = word.bbox();
  const poppler::rectf b = next.bbox();
  // Along the line and across it, in the direction the words run.
  const bool across_x = word.rotation() % 2 == 1;
  const double a_from = across_x ? a.left() : a.top();
  const double a_to = across_x ? a.right() : a.bottom();
  const double b_from = across_x ? b.left() : b.top();
  const double b_to = across_x ? b.right() : b.bottom();
  const double overlap = std::min(a_to, b_to) - std::max(a_from, b_from);
  const double height = std::min(a_to - a_from, b_to - b_from);
  if (!(overlap > 0.5 * height)) return false;
  double start = 0;
  double end = 0;
  double next_start = 0;
  switch (word.rotation()) {
    case 1:
      start = a.top(), end = a.bottom(), next_start = b.top();
      break;
    case 2:
      start = -a.right(), end = -a.left(), next_start = -b.right();
      break;
    case 3:
      start = -a.bottom(), end = -a.top(), next_start = -b.bottom();
      break;
    default:
      start = a.left(), end = a.right(), next_start = b.left();
  }
  return next_start >= start && next_start - end <= 0.5 * height;
}

}  // namespace

struct DecodedDocument::Held {
  std::unique_ptr<poppler::document> document;
};

DecodedDocument::DecodedDocument(std::unique_ptr<Held> held) : held_(std::move(held)) {}
DecodedDocument::~DecodedDocument() = default;

std::unique_ptr<DecodedDocument> DecodedDocument::load(std::string_view bytes) {
  silence_poppler();
  // Read in place: the bytes outlive the document.
  std::unique_ptr<poppler::document> document(
      poppler::document::load_from_raw_data(bytes.data(), static_cast<int>(bytes.size())));
  if (!document || document->is_locked()) return nullptr;
  auto held = std::make_unique<Held>();
  held->document = std::move(document);
  return std::unique_ptr<DecodedDocument>(new DecodedDocument(std::move(held)));
}

std::vector<DecodedCharacter> DecodedDocument::page_characters(std::uint32_t page,
                                                               const PageFrame& frame) const {
  std::vector<DecodedCharacter> out;
  if (page >= static_cast<std::uint32_t>(held_->document->pages())) return out;
  std::unique_ptr<poppler::page> read(held_->document->create_page(static_cast<int>(page)));
  if (!read) return out;
  std::uint32_t word = 0;
  const std::vector<poppler::text_box> words = read->text_list();
  for (const auto& box : words) {
    const auto utf8 = box.text().to_utf8();
    const std::string text(utf8.begin(), utf8.end());
    const std::size_t first = out.size();
    std::size_t index = 0;
    for (std::size_t at = 0; at < text.size(); ++index) {
      const auto next = base::decode_utf8(text, at);
      at += next.length;
      if (!next.valid) continue;
      out.push_back({next.code_point, page_box(box.char_bbox(index), frame), word, false, false});
    }
    if (out.size() > first) {
      out.back().last_in_word = true;
      out.back().space_after = box.has_space_after();
      out.back().line_end = word + 1 == words.size() || !same_line(box, words[word + 1]);
    }
    ++word;
  }
  return out;
}

}  // namespace wendle::standin
