#include "standin/engine/watermarks/drawn_marks.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>

#include "base/utf8.hpp"

namespace wendle::standin {
namespace {

// The thresholds of the signs.
constexpr double kLeastTurn = 10;        // degrees off the nearest axis
constexpr double kLargeTextRatio = 1.8;  // times the page's body text size
constexpr double kLargeTextSize = 20;    // points, at least
constexpr double kLargeCoverage = 0.08;  // of the page's area
constexpr double kMostOpacity = 0.95;
// A translucent drawing alone on its page is a mark only when it reaches across the page: this
// share of its width or height. Figures have translucent shapes over their labels too.
constexpr double kLeastSpan = 0.55;
// Turned text, or light text under the page's text, is a mark when it reaches this far across
// the page, in a word of a few letters: a figure's labels and a dial's numerals are short.
constexpr double kLeastTextSpan = 0.3;
constexpr std::size_t kLeastMarkCharacters = 3;
constexpr std::size_t kLeastCoveredCharacters = 5;
constexpr double kLeastLightness = 0.55;
constexpr std::size_t kLeastRepeats = 2;       // pages
constexpr double kLeastRepeatShare = 1.0 / 3;  // of the pages compared
constexpr double kSamePlace = 4;               // points each edge may move between copies
constexpr std::size_t kLeastOutlineSegments = 16;
// A drawing holding more than this share of a page's characters (of more than the count after it)
// is the page's own content.
constexpr double kOwnContentShare = 0.5;
constexpr std::size_t kOwnContentCharacters = 40;
constexpr std::size_t kReferencePages = 5;

std::string figure(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

std::size_t visible_characters(const Drawing& drawing) {
  std::size_t count = 0;
  for (const DrawnRun& run : drawing.runs) count += run.visible ? run.characters : 0;
  return count;
}

// The size most of the page's visible text is set in (by characters), leaving out the drawings
// of the digest `apart` when given; 10 on a page without text.
double body_size(const PageDrawings& page, const std::string* apart = nullptr) {
  std::vector<std::pair<double, std::size_t>> sizes;
  std::size_t total = 0;
  for (std::size_t i = 0; i < page.drawings.size(); ++i) {
    if (apart && page.drawings[i].digest == *apart) continue;
    for (const DrawnRun& run : page.drawings[i].runs) {
      if (!run.visible || run.characters == 0) continue;
      sizes.emplace_back(run.size, run.characters);
      total += run.characters;
    }
  }
  if (total == 0) return 10;
  std::ranges::sort(sizes);
  std::size_t seen = 0;
  for (const auto& [size, count] : sizes) {
    seen += count;
    if (2 * seen >= total) return size;
  }
  return sizes.back().first;
}

double turn_off_axis(double angle) {
  const double turned = std::fmod(std::abs(angle), 90);
  return std::min(turned, 90 - turned);
}

PageBox box_of(const Drawing& drawing) {
  PageBox box = drawing.footprint.front().box();
  for (const PageQuad& quad : drawing.footprint) box = box.united(quad.box());
  return box;
}

bool near(const PageBox& a, const PageBox& b) {
  return std::abs(a.x0 - b.x0) <= kSamePlace && std::abs(a.y0 - b.y0) <= kSamePlace &&
         std::abs(a.x1 - b.x1) <= kSamePlace && std::abs(a.y1 - b.y1) <= kSamePlace;
}

bool holds(const PageBox& box, PagePoint point) {
  return point.first >= box.x0 && point.first <= box.x1 && point.second >= box.y0 &&
         point.second <= box.y1;
}

// The text of other drawings that `drawing` covers: their visible characters whose runs' centres
// lie in its footprint, and whether any of them is drawn after it (the drawing is behind them).
// Text of the drawing's own size and slant is not counted: a word printed twice over itself to
// look bold covers its twin.
struct Covered {
  std::size_t characters = 0;
  bool behind = false;
};

Covered covered_text(const PageDrawings& page, std::size_t index, const PageBox& box) {
  const Drawing& drawing = page.drawings[index];
  Covered covered;
  for (std::size_t other = 0; other < page.drawings.size(); ++other) {
    if (other == index) continue;
    for (const DrawnRun& run : page.drawings[other].runs) {
      if (!run.visible || run.characters == 0) continue;
      const bool twin = drawing.font_size > 0 &&
                        std::abs(run.size - drawing.font_size) < 0.2 * drawing.font_size &&
                        turn_off_axis(run.angle - drawing.angle) < kLeastTurn;
      if (twin) continue;
      const PagePoint centre = run.quad.centre();
      if (!holds(box, centre)) continue;
      if (std::ranges::none_of(drawing.footprint,
                               [&](const PageQuad& quad) { return quad.holds(centre); }))
        continue;
      covered.characters += run.characters;
      covered.behind = covered.behind || other > index;
    }
  }
  return covered;
}

std::string trimmed(const std::string& text) {
  return std::string(base::trim_unicode_whitespace(base::lossy_utf8(text)));
}

}  // namespace

std::vector<std::uint32_t> reference_pages(std::span<const std::uint32_t> pages,
                                           std::uint32_t page_count) {
  std::set<std::uint32_t> chosen(pages.begin(), pages.end());
  for (std::uint32_t distance = 1;
       chosen.size() < std::min<std::size_t>(kReferencePages, page_count) && distance < page_count;
       ++distance) {
    for (std::uint32_t page : pages) {
      if (page >= distance) chosen.insert(page - distance);
      if (page + distance < page_count) chosen.insert(page + distance);
    }
  }
  return {chosen.begin(), chosen.end()};
}

DrawnMarkFinder::DrawnMarkFinder(const std::map<std::uint32_t, PageDrawings>& reference)
    : reference_(reference) {
  for (const auto& [page, drawings] : reference) {
    for (std::size_t index = 0; index < drawings.drawings.size(); ++index) {
      const Drawing& drawing = drawings.drawings[index];
      if (drawing.footprint.empty() || drawing.digest.empty()) continue;
      by_digest_.emplace(drawing.digest, Copy{page, index, box_of(drawing)});
    }
  }
}

std::vector<DrawnMarkFinder::Copy> DrawnMarkFinder::copies_of(const Drawing& drawing) const {
  const PageBox box = box_of(drawing);
  std::vector<Copy> copies;
  auto [first, last] = by_digest_.equal_range(drawing.digest);
  for (auto it = first; it != last; ++it) {
    const Copy& copy = it->second;
    const bool counted =
        std::ranges::any_of(copies, [&](const Copy& c) { return c.page == copy.page; });
    if (!counted && near(copy.box, box)) copies.push_back(copy);
  }
  return copies;
}

std::size_t DrawnMarkFinder::covered_characters(std::uint32_t page, std::size_t index) const {
  auto known = covered_.find({page, index});
  if (known != covered_.end()) return known->second;
  const PageDrawings& drawings = reference_.at(page);
  const std::size_t count =
      covered_text(drawings, index, box_of(drawings.drawings[index])).characters;
  covered_.emplace(std::pair{page, index}, count);
  return count;
}

std::vector<WatermarkMark> DrawnMarkFinder::marks_on(std::uint32_t index) const {
  const PageDrawings& page = reference_.at(index);
  const double body = body_size(page);
  const double page_area = std::max(page.width * page.height, 1.0);
  std::size_t page_characters = 0;
  for (const Drawing& drawing : page.drawings) page_characters += visible_characters(drawing);

  std::vector<WatermarkMark> marks;
  std::set<std::size_t> taken;  // the drawings that are copies of a mark already found
  for (std::size_t i = 0; i < page.drawings.size(); ++i) {
    const Drawing& drawing = page.drawings[i];
    // Declared marks are found as such; what covers nothing is nothing to see.
    if (taken.contains(i) || drawing.sequence || drawing.footprint.empty() || drawing.cuts.empty())
      continue;
    const std::string text = trimmed(drawing.text);
    const std::size_t characters = visible_characters(drawing);
    if (drawing.kind == DrawingKind::text && characters == 0) continue;
    if (characters > kOwnContentCharacters &&
        static_cast<double>(characters) > kOwnContentShare * static_cast<double>(page_characters))
      continue;
    const bool outline = drawing.segments >= kLeastOutlineSegments;
    if (drawing.kind == DrawingKind::path && !outline && !drawing.text_pattern) continue;
    if (drawing.kind == DrawingKind::form && text.empty() && !outline) continue;

    const PageBox box = box_of(drawing);
    // What lies off the page is not seen.
    if (box.x1 <= 0 || box.y1 <= 0 || box.x0 >= page.width || box.y0 >= page.height) continue;
    double coverage = 0;
    for (const PageQuad& quad : drawing.footprint) coverage += quad.area();
    coverage = std::min(coverage / page_area, 1.0);
    const bool has_text = !text.empty();
    // On a page of little text a mark (and its copies) may be much of it: its size is weighed
    // against the rest.
    const double body_text =
        10 * characters >= page_characters ? body_size(page, &drawing.digest) : body;
    const double turn = turn_off_axis(drawing.angle);
    const bool rotated = turn >= kLeastTurn;
    const bool large_text = has_text && drawing.font_size >= kLargeTextSize &&
                            drawing.font_size >= kLargeTextRatio * body_text;
    const bool large = large_text || coverage >= kLargeCoverage;
    const bool translucent = drawing.alpha <= kMostOpacity || drawing.soft_masked;
    const double span = std::max((box.x1 - box.x0) / std::max(page.width, 1.0),
                                 (box.y1 - box.y0) / std::max(page.height, 1.0));
    const bool across = span >= kLeastSpan;
    const Covered covered = covered_text(page, i, box);
    const bool over_text = covered.characters >= kLeastCoveredCharacters;
    const bool light = drawing.lightness >= kLeastLightness;
    const std::vector<Copy> copies = copies_of(drawing);
    const std::size_t repeats = copies.size();
    const bool repeated =
        repeats >= kLeastRepeats &&
        static_cast<double>(repeats) >= kLeastRepeatShare * static_cast<double>(reference_.size());
    // A copy elsewhere that lies over its page's text shows what the mark is on a page where it
    // happens to lie over none.
    const bool over_text_elsewhere =
        repeated && large && !over_text && std::ranges::any_of(copies, [&](const Copy& copy) {
          return copy.page != index &&
                 covered_characters(copy.page, copy.index) >= kLeastCoveredCharacters;
        });
    const bool patterned = drawing.text_pattern.has_value() && has_text;

    std::vector<std::string> reasons;
    if (rotated && large_text && characters >= kLeastMarkCharacters && span >= kLeastTextSpan)
      reasons.emplace_back("rotated_large_text");
    if (translucent && over_text && across) reasons.emplace_back("translucent_over_content");
    if (large_text && light && over_text && covered.behind && span >= kLeastTextSpan &&
        characters >= kLeastMarkCharacters)
      reasons.emplace_back("light_text_behind_content");
    if (patterned && (over_text || large)) reasons.emplace_back("text_in_pattern");
    if (repeated &&
        (rotated || translucent || (large && (over_text || over_text_elsewhere || light))))
      reasons.emplace_back("repeated_with_signs");
    if (reasons.empty()) continue;

    WatermarkMark mark;
    mark.page = index;
    mark.form = MarkForm::drawn;
    mark.ordinal = marks.size();
    mark.text = text;
    mark.bbox = {std::clamp(box.x0, 0.0, page.width), std::clamp(box.y0, 0.0, page.height),
                 std::clamp(box.x1, 0.0, page.width), std::clamp(box.y1, 0.0, page.height)};
    mark.kind = has_text ? "text" : drawing.kind == DrawingKind::image ? "image" : "path";
    mark.reasons = std::move(reasons);
    mark.digest = drawing.digest;
    // A tool that draws its mark more than once at the same place on a page (Ghostscript's page
    // procedures run again as the page is set up) makes one mark of it.
    for (std::size_t j = i; j < page.drawings.size(); ++j) {
      const Drawing& copy = page.drawings[j];
      if (j != i && (copy.digest != drawing.digest || copy.sequence || copy.footprint.empty() ||
                     !near(box_of(copy), box)))
        continue;
      mark.cuts.insert(mark.cuts.end(), copy.cuts.begin(), copy.cuts.end());
      taken.insert(j);
    }
    mark.sources = mark.cuts.size();
    if (drawing.text_pattern) {
      mark.pattern_hosts = static_cast<std::uint32_t>(
          std::ranges::count(page.drawings, drawing.text_pattern, &Drawing::text_pattern));
    }
    auto weigh = [&](std::string rule, bool hit, MarkEvidence::Values measured,
                     MarkEvidence::Values thresholds) {
      if (hit) mark.rules.push_back(rule);
      mark.evidence.push_back({std::move(rule), hit, std::move(measured), std::move(thresholds)});
    };
    weigh("drawn_repeated", repeated,
          {{"pages", std::to_string(repeats)},
           {"reference_pages", std::to_string(reference_.size())}},
          {{"min_pages", std::to_string(kLeastRepeats)}, {"min_share", figure(kLeastRepeatShare)}});
    weigh("drawn_rotated", rotated, {{"angle", figure(drawing.angle)}},
          {{"min_turn_off_axis", figure(kLeastTurn)}});
    weigh("drawn_large", large,
          {{"font_size", figure(drawing.font_size)},
           {"body_font_size", figure(body_text)},
           {"coverage", figure(coverage)}},
          {{"min_size_ratio", figure(kLargeTextRatio)},
           {"min_font_size", figure(kLargeTextSize)},
           {"min_coverage", figure(kLargeCoverage)}});
    weigh("drawn_across_page", across, {{"span", figure(span)}},
          {{"min_span", figure(kLeastSpan)}});
    weigh("drawn_translucent", translucent,
          {{"alpha", figure(drawing.alpha)}, {"soft_mask", drawing.soft_masked ? "true" : "false"}},
          {{"max_alpha", figure(kMostOpacity)}});
    weigh("drawn_over_text", over_text || over_text_elsewhere,
          {{"covered_characters", std::to_string(covered.characters)},
           {"covered_on_other_pages", over_text_elsewhere ? "true" : "false"},
           {"behind_content", covered.behind ? "true" : "false"}},
          {{"min_covered_characters", std::to_string(kLeastCoveredCharacters)}});
    weigh("drawn_light", light, {{"lightness", figure(drawing.lightness)}},
          {{"min_lightness", figure(kLeastLightness)}});
    if (drawing.text_pattern)
      weigh("drawn_text_in_pattern", patterned, {{"pattern", *drawing.text_pattern}}, {});
    marks.push_back(std::move(mark));
  }
  return marks;
}

}  // namespace wendle::standin
