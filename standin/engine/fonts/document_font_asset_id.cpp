/*
 * Writes and reads back the text ids of embedded font programs, such as font-pdf-s1.r2.12.0 for
 * object 12, generation 0. Parsing strips the prefix, splits at the dots and checks each part
 * before copying it.
 */
#include "standin/engine/fonts/document_font_asset_id.hpp"

#include <charconv>
#include <vector>

namespace wendle::standin {
namespace {

bool is_id_text(std::string_view text) {
  if (text.empty() || text.size() > 128) return false;
  for (char c : text) {
    const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                         (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (!allowed) return false;
  }
  return true;
}

// The whole part must be a number that fits an int; trailing characters, overflow and negative
// values give none.
std::optional<int> number_of(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
  return value;
}

std::vector<std::string_view> split_dots(std::string_view text) {
  std::vector<std::string_view> parts;
  for (std::size_t at = 0;;) {
    const std::size_t dot = text.find('.', at);
    // Without a further dot the count is huge and substr clips it to the end. Empty parts are
    // kept, so a..b gives three.
    parts.push_back(text.substr(at, dot - at));
    if (dot == std::string_view::npos) return parts;
    at = dot + 1;
  }
}

}  // namespace

// Ids are not checked here: one that is_id_text refuses yields text that will not parse back.
std::string document_font_asset_id(const DocumentFontAsset& asset) {
  return std::string(kDocumentFontAssetPrefix) + asset.session_id + "." + asset.revision_id + "." +
         std::to_string(asset.program.object) + "." + std::to_string(asset.program.generation);
}

std::optional<DocumentFontAsset> parse_document_font_asset_id(std::string_view asset_id) {
  if (!asset_id.starts_with(kDocumentFontAssetPrefix)) return std::nullopt;
  const auto parts = split_dots(asset_id.substr(kDocumentFontAssetPrefix.size()));
  if (parts.size() != 4 || !is_id_text(parts[0]) || !is_id_text(parts[1])) return std::nullopt;
  const auto object = number_of(parts[2]);
  const auto generation = number_of(parts[3]);
  // Object numbers in a PDF start at 1, while generation 0 is ordinary.
  if (!object || *object == 0 || !generation) return std::nullopt;
  return DocumentFontAsset{std::string(parts[0]), std::string(parts[1]),
                           FontProgramRef{*object, *generation}};
}

}  // namespace wendle::standin
