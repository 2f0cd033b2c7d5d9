/*
 * Checks font asset ids and brings them to one spelling, from which the digits for a file name can
 * be cut.
 */
#include "editor/sidecar/font_asset_id.hpp"

#include "base/ascii_case.hpp"
#include "base/hex.hpp"
#include "editor/sidecar/font_library_errors.hpp"

namespace wendle::editor::sidecar {
namespace {

constexpr std::size_t kDigestDigits = 64;

}  // namespace

base::Result<std::string> normalize_font_asset_id(std::string_view asset_id) {
  // The exact length, 11 + 64 = 75, is settled first, so the loop below sees exactly 64
  // characters.
  if (asset_id.size() != kFontAssetIdPrefix.size() + kDigestDigits ||
      !asset_id.starts_with(kFontAssetIdPrefix)) {
    return base::fail(kEditorFontAssetInvalid);
  }
  std::string normalized(asset_id);
  for (std::size_t i = kFontAssetIdPrefix.size(); i < normalized.size(); ++i) {
    char& c = normalized[i];
    if (!base::is_hex_digit(c)) return base::fail(kEditorFontAssetInvalid);
    c = base::ascii_lower(c);
  }
  return normalized;
}

std::string_view font_asset_digits(std::string_view normalized_id) {
  // An id shorter than the prefix makes substr throw std::out_of_range.
  return normalized_id.substr(kFontAssetIdPrefix.size());
}

}  // namespace wendle::editor::sidecar
