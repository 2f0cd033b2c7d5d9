#include "standin/engine/fonts/font_subset.hpp"

#include <hb-subset.h>
#include <hb.h>

#include <memory>

namespace wendle::standin {
namespace {

template <typename T, void (*destroy)(T*)>
struct Release {
  void operator()(T* object) const { destroy(object); }
};
using Blob = std::unique_ptr<hb_blob_t, Release<hb_blob_t, hb_blob_destroy>>;
using Face = std::unique_ptr<hb_face_t, Release<hb_face_t, hb_face_destroy>>;
using Input =
    std::unique_ptr<hb_subset_input_t, Release<hb_subset_input_t, hb_subset_input_destroy>>;
using Plan = std::unique_ptr<hb_subset_plan_t, Release<hb_subset_plan_t, hb_subset_plan_destroy>>;

// Tables a PDF reader never uses: text in a PDF is already laid out, so the layout tables
// (whose substitutions would also pull further glyphs into the subset) and the vertical metrics
// of the horizontal text the engine writes are left out.
constexpr const char* kDroppedTables[] = {"GSUB", "GPOS", "GDEF", "BASE", "JSTF", "MATH",
                                          "vhea", "vmtx", "VORG", "kern", "DSIG"};

}  // namespace

std::optional<FontSubset> subset_font(const SfntFont& font, const std::set<std::uint16_t>& glyphs) {
  const std::string_view program = font.program();
  // The blob borrows the font's bytes, which outlive it.
  Blob blob(hb_blob_create(program.data(), static_cast<unsigned>(program.size()),
                           HB_MEMORY_MODE_READONLY, nullptr, nullptr));
  Face face(hb_face_create(blob.get(), 0));
  Input input(hb_subset_input_create_or_fail());
  if (!input) return std::nullopt;
  hb_set_t* kept = hb_subset_input_glyph_set(input.get());
  for (std::uint16_t glyph : glyphs) hb_set_add(kept, glyph);
  hb_set_t* dropped = hb_subset_input_set(input.get(), HB_SUBSET_SETS_DROP_TABLE_TAG);
  for (const char* tag : kDroppedTables) hb_set_add(dropped, hb_tag_from_string(tag, 4));
  hb_subset_input_set_flags(
      input.get(), font.named_cff_glyphs() ? HB_SUBSET_FLAGS_RETAIN_GIDS : HB_SUBSET_FLAGS_DEFAULT);
  Plan plan(hb_subset_plan_create_or_fail(face.get(), input.get()));
  if (!plan) return std::nullopt;
  Face subset(hb_subset_plan_execute_or_fail(plan.get()));
  if (!subset) return std::nullopt;
  Blob bytes(font.cff() ? hb_face_reference_table(subset.get(), HB_TAG('C', 'F', 'F', ' '))
                        : hb_face_reference_blob(subset.get()));
  unsigned length = 0;
  const char* data = hb_blob_get_data(bytes.get(), &length);
  if (data == nullptr || length == 0) return std::nullopt;
  FontSubset out{std::string(data, length), {}};
  const hb_map_t* ids = hb_subset_plan_old_to_new_glyph_mapping(plan.get());
  for (std::uint16_t glyph : glyphs) {
    const hb_codepoint_t id = hb_map_get(ids, glyph);
    if (id == HB_MAP_VALUE_INVALID) return std::nullopt;
    out.glyph_ids[glyph] = static_cast<std::uint16_t>(id);
  }
  return out;
}

}  // namespace wendle::standin
