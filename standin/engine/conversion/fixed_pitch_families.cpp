/*
 * Renames the family of fixed-pitch runs to one that this machine sets in a fixed-pitch face.
 * name_runs walks the lines of text blocks and table cells, and family_for decides each name by
 * asking fontconfig. Its answers, the fontconfig configuration and the fallback family are kept in
 * the object, so each is worked out once.
 */
#include "standin/engine/conversion/fixed_pitch_families.hpp"

#include <fontconfig/fontconfig.h>

#include <optional>
#include <variant>

namespace wendle::standin {
namespace {

// Fixed-pitch families most machines have, in the order they are preferred where the PDF's face
// has none here: Liberation's and DejaVu's (Debian's fonts-liberation and fonts-dejavu-core),
// then Courier's clones.
constexpr const char* kInstalledChoices[] = {"Liberation Mono", "DejaVu Sans Mono", "Courier New",
                                             "Nimbus Mono PS", "Noto Sans Mono"};

struct Match {
  std::string family;
  bool fixed_pitch = false;
};

// fontconfig's best match for `family`, as a word processor asks for it.
std::optional<Match> best_match(FcConfig* config, const std::string& family) {
  if (!config) return std::nullopt;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* found = FcFontMatch(config, pattern, &result);
  FcPatternDestroy(pattern);
  if (!found) return std::nullopt;
  Match match;
  FcChar8* name = nullptr;
  // The name belongs to the found pattern, so it is copied before that pattern is destroyed.
  if (FcPatternGetString(found, FC_FAMILY, 0, &name) == FcResultMatch)
    match.family = reinterpret_cast<const char*>(name);
  // A face that states no spacing counts as proportional. The comparison below takes FC_MONO and
  // the higher FC_CHARCELL as fixed, but not FC_DUAL.
  int spacing = FC_PROPORTIONAL;
  if (FcPatternGetInteger(found, FC_SPACING, 0, &spacing) == FcResultMatch)
    match.fixed_pitch = spacing >= FC_MONO;
  FcPatternDestroy(found);
  return match;
}

// The new name replaces the run's old one in place. Proportional runs keep theirs.
void name_lines(std::vector<TextLine>& lines, FixedPitchFamilies& families) {
  for (TextLine& line : lines)
    for (TextRun& run : line.runs)
      if (run.fixed_pitch) run.family = families.family_for(run.family);
}

}  // namespace

struct FixedPitchFamilies::Config {
  FcConfig* config = FcInitLoadConfigAndFonts();
  ~Config() {
    if (config) FcConfigDestroy(config);
  }
};

FixedPitchFamilies::FixedPitchFamilies() = default;
FixedPitchFamilies::~FixedPitchFamilies() = default;

std::string FixedPitchFamilies::family_for(const std::string& family) {
  if (auto known = known_.find(family); known != known_.end()) return known->second;
  // fontconfig reads the machine's fonts once, for the first family looked up.
  if (!config_) config_ = std::make_unique<Config>();
  std::string chosen = family;
  auto match = best_match(config_->config, family);
  // The family keeps its own name if its match is fixed-pitch, even when the matched face is
  // called something else. Without a configuration nothing can be checked, so the name is kept as
  // well.
  if (config_->config && !(match && match->fixed_pitch)) {
    if (!fallback_) {
      // Stands if none of the choices below is found.
      fallback_ = "Courier New";
      for (const char* choice : kInstalledChoices) {
        auto installed = best_match(config_->config, choice);
        // fontconfig offers a substitute for a family that is absent, so the name must agree too.
        // If "Liberation Mono" is answered with "DejaVu Sans Mono", the first is passed over and
        // the second is tried under its own name.
        if (installed && installed->fixed_pitch && installed->family == choice) {
          fallback_ = choice;
          break;
        }
      }
    }
    chosen = *fallback_;
  }
  // Stored under the PDF's family, so later runs that carry it return early with the same choice.
  known_.emplace(family, chosen);
  return chosen;
}

void FixedPitchFamilies::name_runs(std::vector<PageBlocks>& pages) {
  for (PageBlocks& page : pages) {
    for (PageBlock& block : page.blocks) {
      if (auto* text = std::get_if<TextBlock>(&block)) name_lines(text->lines, *this);
      if (auto* table = std::get_if<PageTable>(&block))
        for (auto& row : table->cells)
          for (auto& cell : row) name_lines(cell, *this);
    }
  }
}

}  // namespace wendle::standin
