// One font of the application's font catalog: read from the catalog reply of the sidecar and
// returned by editor_fonts to the font picker.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json_record.hpp"

namespace wendle::types {

// The values a catalog reply may leave out; each returns a new string.
inline std::string default_font_source() { return "native"; }
inline std::string default_font_category() { return "other"; }
inline std::string default_font_license_id() { return "unknown"; }
inline std::string default_font_embedding_mode() { return "restricted"; }
inline std::string default_font_write_subset_mode() { return "full"; }

// No string is checked against the protocol's allowed values: any text is kept.
struct EditorFontAsset {
  std::string asset_id;  // a controlled identifier, never a disk path
  std::string family;    // for display and candidate matching; not an identity
  std::string source;    // "native" or "local"; only "local" fonts may be deleted
  std::string display_name;
  std::vector<std::string> aliases;  // alias and raw names of the font resource
  bool cjk_preferred = false;
  std::string category;
  std::uint32_t face_index = 0;                // within a font collection file
  std::optional<std::string> postscript_name;  // none when unknown, never guessed
  std::string license_id;
  std::string embedding_mode;
  bool embedding_allowed = false;
  bool subsetting_allowed = false;
  std::string write_subset_mode;

  friend bool operator==(const EditorFontAsset&, const EditorFontAsset&) = default;
};

// The catalog reply: an object holding `fonts`, or an array whose one element is that list.
struct FontCatalogResponse {
  std::vector<EditorFontAsset> fonts;
};

// Reads the catalog reply of GET "/v1/editor/fonts". An asset whose `displayName` is empty or
// only Unicode white space shows its `family` instead.
[[nodiscard]] base::JsonResult<std::vector<EditorFontAsset>> parse_font_catalog(
    std::string_view text);

}  // namespace wendle::types

// Everything but the two identifying keys may be left out of the object form. In the array form
// `postscriptName` has no default: an array must reach it (null standing for none), and only the
// fields after it may be left off.
template <>
struct wendle::base::JsonRecord<wendle::types::EditorFontAsset> {
  using R = wendle::types::EditorFontAsset;
  // clang-format off
  static constexpr auto spec = record<R>("EditorFontAsset", UnknownKeys::ignore,
      required("assetId", &R::asset_id),
      required("family", &R::family),
      defaulted("source", &R::source, &types::default_font_source),
      defaulted("displayName", &R::display_name, +[] { return std::string(); }),
      defaulted("aliases", &R::aliases, +[] { return std::vector<std::string>(); }),
      defaulted("cjkPreferred", &R::cjk_preferred, +[] { return false; }),
      defaulted("category", &R::category, &types::default_font_category),
      defaulted("faceIndex", &R::face_index, +[] { return std::uint32_t{0}; }),
      optional("postscriptName", &R::postscript_name),
      defaulted("licenseId", &R::license_id, &types::default_font_license_id),
      defaulted("embeddingMode", &R::embedding_mode, &types::default_font_embedding_mode),
      defaulted("embeddingAllowed", &R::embedding_allowed, +[] { return false; }),
      defaulted("subsettingAllowed", &R::subsetting_allowed, +[] { return false; }),
      defaulted("writeSubsetMode", &R::write_subset_mode, &types::default_font_write_subset_mode));
  // clang-format on
};

// Named "Response" because that is the name its texts carry: "struct Response with 1 element".
template <>
struct wendle::base::JsonRecord<wendle::types::FontCatalogResponse> {
  using R = wendle::types::FontCatalogResponse;
  static constexpr auto spec =
      record<R>("Response", UnknownKeys::ignore, required("fonts", &R::fonts));
};
