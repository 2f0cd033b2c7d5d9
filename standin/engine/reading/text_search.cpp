#include "standin/engine/reading/text_search.hpp"

#include <algorithm>
#include <optional>

#include "base/utf8.hpp"
#include "standin/engine/reading/page_model_reply.hpp"

namespace wendle::standin {
namespace {

namespace v2 = kelvor::sidecar::v2;

// Characters of context shown on each side of a match.
constexpr std::size_t kContext = 20;

using Reading = std::vector<ReadCharacter>;

// The query as the reading compares its text: compatibility forms read, in lower case, a run of
// spaces as one.
std::u32string search_keys(const std::string& query) {
  std::u32string out;
  for (char32_t c : compatibility_read(base::utf8_code_points(query))) {
    const char32_t key = search_key(c);
    if (key == U' ' && !out.empty() && out.back() == U' ') continue;
    out.push_back(key);
  }
  return out;
}

// Where a match of `wanted` starting at `at` ends, and which of its characters are hyphens at a
// line's end that it reads across; none when there is no match there.
struct Found {
  std::size_t end = 0;
  std::vector<std::size_t> skipped;
};

std::optional<Found> match_at(const Reading& text, std::size_t at, const std::u32string& wanted) {
  if (text[at].key != wanted.front()) return std::nullopt;
  Found found{at, {}};
  for (std::size_t k = 0; k < wanted.size();) {
    if (found.end >= text.size()) return std::nullopt;
    const ReadCharacter& here = text[found.end];
    if (here.key == wanted[k]) {
      ++k;
    } else if (here.line_end_hyphen) {
      found.skipped.push_back(found.end);
    } else {
      return std::nullopt;
    }
    ++found.end;
  }
  return found;
}

std::string utf8_of(const Reading& text, std::size_t from, std::size_t to,
                    const std::vector<std::size_t>& skipped = {}) {
  std::string out;
  for (std::size_t i = from; i < to; ++i) {
    if (std::ranges::find(skipped, i) == skipped.end()) base::append_utf8(out, text[i].character);
  }
  return out;
}

std::uint32_t utf16_length(std::u32string_view text) {
  std::uint32_t units = 0;
  for (char32_t c : text) units += c > 0xFFFF ? 2 : 1;
  return units;
}

// The context before `at` and after `end` (exclusive), each within its own line and without the
// space that parts it from the next line.
std::pair<std::string, std::string> context_of(const Reading& text, std::size_t at,
                                               std::size_t end) {
  std::size_t before = at;
  while (before > 0 && at - before < kContext && text[before - 1].line == text[at].line) --before;
  while (before < at && text[before].character == U' ' && !text[before].place) ++before;
  std::size_t after = end;
  while (after < text.size() && after - end < kContext && text[after].line == text[end - 1].line) {
    ++after;
  }
  while (after > end && text[after - 1].character == U' ' && !text[after - 1].place) --after;
  return {utf8_of(text, before, at), utf8_of(text, end, after)};
}

void add_match(const PageTextModel& model, std::uint32_t page, const Found& found, std::size_t at,
               v2::SearchReply& reply) {
  const Reading& text = model.reading.characters;
  const auto first = std::find_if(text.begin() + static_cast<std::ptrdiff_t>(at),
                                  text.begin() + static_cast<std::ptrdiff_t>(found.end),
                                  [](const ReadCharacter& c) { return c.place.has_value(); });
  if (first == text.begin() + static_cast<std::ptrdiff_t>(found.end)) return;
  const TextUnit& unit = model.units[first->place->unit];
  // The match's place in its unit, and its box on the line it starts on.
  std::uint32_t from = first->place->index;
  std::uint32_t to = from + 1;
  std::optional<PageBox> box;
  for (std::size_t i = at; i < found.end; ++i) {
    const auto& place = text[i].place;
    if (!place) continue;
    if (place->unit == first->place->unit) {
      from = std::min(from, place->index);
      to = std::max(to, place->index + 1);
    }
    if (text[i].line != first->line) continue;
    const auto& character_box = model.units[place->unit].character_boxes[place->index];
    if (character_box) box = box ? box->united(*character_box) : *character_box;
  }
  if (!box) return;
  auto& match = *reply.add_matches();
  match.set_id("match-" + std::to_string(reply.matches_size()));
  match.set_page(page);
  match.set_occurrence(0);
  const std::u32string unit_text = base::utf8_code_points(unit.text);
  const std::u32string_view whole(unit_text);
  match.set_match_start(utf16_length(whole.substr(0, from)));
  match.set_match_end(utf16_length(whole.substr(0, to)));
  match.set_codepoint_start(from);
  match.set_codepoint_end(to);
  auto [before, after] = context_of(text, at, found.end);
  match.set_before(std::move(before));
  match.set_matched_text(utf8_of(text, at, found.end, found.skipped));
  match.set_after(std::move(after));
  fill_box(*box, *match.mutable_bbox());
  fill_text_unit(unit, *match.mutable_editable_unit());
}

}  // namespace

void add_page_matches(const PageTextModel& model, std::uint32_t page, const std::string& query,
                      v2::SearchReply& reply) {
  if (model.units.empty()) {
    reply.add_no_text_pages(page);
    return;
  }
  const std::u32string wanted = search_keys(query);
  if (wanted.empty()) return;
  const Reading& text = model.reading.characters;
  for (std::size_t at = 0; at < text.size();) {
    auto found = match_at(text, at, wanted);
    if (!found) {
      ++at;
      continue;
    }
    add_match(model, page, *found, at, reply);
    at = found->end;
  }
}

}  // namespace wendle::standin
