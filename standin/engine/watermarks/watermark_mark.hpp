// One watermark mark as the analysis found it, of any of its three forms, with the evidence it
// was taken on: what the finders of each form answer and the removal takes back.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "standin/engine/watermarks/content_cuts.hpp"

namespace wendle::standin {

enum class MarkForm { annotation, marked_content, drawn };

// One rule of the analysis as it weighed a mark: whether it hit, what it measured and the
// thresholds it applied, by name.
struct MarkEvidence {
  using Values = std::vector<std::pair<std::string, std::string>>;

  std::string rule;
  bool hit = false;
  Values measurements;
  Values thresholds;
};

struct WatermarkMark {
  std::uint32_t page = 0;  // 0-based
  MarkForm form = MarkForm::annotation;
  // The mark's place among the marks of its form on its page, from 0.
  std::size_t ordinal = 0;
  // The text the mark shows (an annotation: its /Contents; a sequence: its /ActualText, else the
  // strings of its show operators; a drawing: the text its fonts say it draws); empty for a mark
  // that draws no text.
  std::string text;
  // Left, top, right, bottom in page units of the unrotated page, y downward from the crop box's
  // top-left corner, as the page model's boxes: an annotation's /Rect; what a sequence or a
  // drawing draws (a sequence that draws nothing measurable: the crop box).
  std::array<double, 4> bbox{};
  // "text", "image" or "path".
  std::string kind;
  // The rules that hit, the reasons the analysis took it for a watermark, every rule weighed.
  std::vector<std::string> rules;
  std::vector<std::string> reasons;
  std::vector<MarkEvidence> evidence;
  // A drawn mark: the SHA-256 of what it draws, the same for each of its copies; its drawing
  // operations in the page's content; how many of them; how many drawings on its page fill with
  // its pattern, when a pattern writes it.
  std::string digest;
  std::vector<ContentCut> cuts;
  std::size_t sources = 1;
  std::optional<std::uint32_t> pattern_hosts;
};

}  // namespace wendle::standin
