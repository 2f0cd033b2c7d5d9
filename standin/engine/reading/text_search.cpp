#include "standin/engine/reading/text_search.hpp"

#include <algorithm>

#include "base/utf8.hpp"
#include "standin/engine/reading/page_model_reply.hpp"

namespace wendle::standin {
namespace {

namespace v2 = kelvor::sidecar::v2;

// Characters of context shown on each side of a match.
constexpr std::size_t kContext = 20;

std::string utf8_of(std::u32string_view text) {
  std::string out;
  for (char32_t c : text) base::append_utf8(out, c);
  return out;
}

char32_t folded(char32_t c) { return c >= U'A' && c <= U'Z' ? c - U'A' + U'a' : c; }

bool matches_at(const std::u32string& text, std::size_t at, const std::u32string& query) {
  for (std::size_t i = 0; i < query.size(); ++i) {
    if (folded(text[at + i]) != folded(query[i])) return false;
  }
  return true;
}

std::uint32_t utf16_length(std::u32string_view text) {
  std::uint32_t units = 0;
  for (char32_t c : text) units += c > 0xFFFF ? 2 : 1;
  return units;
}

// The union of the boxes of characters [from, to); none when none of them has a box.
std::optional<PageBox> covered_box(const TextUnit& unit, std::size_t from, std::size_t to) {
  std::optional<PageBox> out;
  for (std::size_t i = from; i < to && i < unit.character_boxes.size(); ++i) {
    const auto& box = unit.character_boxes[i];
    if (!box) continue;
    if (!out) {
      out = box;
    } else {
      out = PageBox{std::min(out->x0, box->x0), std::min(out->y0, box->y0),
                    std::max(out->x1, box->x1), std::max(out->y1, box->y1)};
    }
  }
  return out;
}

void add_match(const TextUnit& unit, const std::u32string& text, std::uint32_t page,
               std::size_t start, std::size_t end, const PageBox& box, v2::SearchReply& reply) {
  auto& match = *reply.add_matches();
  match.set_id("match-" + std::to_string(reply.matches_size()));
  match.set_page(page);
  match.set_occurrence(0);
  const std::u32string_view whole(text);
  match.set_match_start(utf16_length(whole.substr(0, start)));
  match.set_match_end(utf16_length(whole.substr(0, end)));
  match.set_codepoint_start(static_cast<std::uint32_t>(start));
  match.set_codepoint_end(static_cast<std::uint32_t>(end));
  const std::size_t before = start > kContext ? start - kContext : 0;
  match.set_before(utf8_of(whole.substr(before, start - before)));
  match.set_matched_text(utf8_of(whole.substr(start, end - start)));
  match.set_after(utf8_of(whole.substr(end, kContext)));
  fill_box(box, *match.mutable_bbox());
  fill_text_unit(unit, *match.mutable_editable_unit());
}

}  // namespace

void add_page_matches(const PageTextModel& model, std::uint32_t page, const std::string& query,
                      v2::SearchReply& reply) {
  if (model.units.empty()) {
    reply.add_no_text_pages(page);
    return;
  }
  const std::u32string wanted = base::utf8_code_points(query);
  if (wanted.empty()) return;
  for (const TextUnit& unit : model.units) {
    const std::u32string text = base::utf8_code_points(unit.text);
    for (std::size_t at = 0; at + wanted.size() <= text.size();) {
      if (!matches_at(text, at, wanted)) {
        ++at;
        continue;
      }
      const std::size_t end = at + wanted.size();
      if (auto box = covered_box(unit, at, end)) add_match(unit, text, page, at, end, *box, reply);
      at = end;
    }
  }
}

}  // namespace wendle::standin
