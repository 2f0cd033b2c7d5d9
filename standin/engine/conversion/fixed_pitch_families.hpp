// The family a Word document names for text set in a fixed-pitch face (code, a terminal's
// text): the family its PDF face maps to where this machine's word processor finds a fixed-pitch
// face for it (fontconfig's best match, as LibreOffice asks for it; "Courier New" finds URW's or
// Liberation's clone), else a fixed-pitch family this machine has. TeX's Latin Modern Mono,
// which few machines have, would otherwise be set in a proportional fallback face, and code
// would lose its columns.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "standin/engine/conversion/page_blocks.hpp"

namespace wendle::standin {

// The families of one conversion, each looked up on first use.
class FixedPitchFamilies {
 public:
  FixedPitchFamilies();
  ~FixedPitchFamilies();
  FixedPitchFamilies(const FixedPitchFamilies&) = delete;
  FixedPitchFamilies& operator=(const FixedPitchFamilies&) = delete;

  // The family to name for fixed-pitch text the PDF sets in `family`.
  std::string family_for(const std::string& family);

  // Every fixed-pitch run of `pages` (text blocks and tables' cells) given its family.
  void name_runs(std::vector<PageBlocks>& pages);

 private:
  struct Config;
  std::unique_ptr<Config> config_;
  std::map<std::string, std::string> known_;
  std::optional<std::string> fallback_;
};

}  // namespace wendle::standin
