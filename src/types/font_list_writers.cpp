/*
 * Writes both font lists as JSON through one shared template, where the element type of the vector
 * selects the codec.
 */
#include "types/font_list_writers.hpp"

#include "base/json_writer.hpp"

namespace wendle::types {
namespace {

template <class Font>
std::string encode_font_list(const std::vector<Font>& fonts) {
  base::JsonWriter writer;
  base::DefaultCodec<std::vector<Font>>::write(writer, fonts);
  // The writer is spent once its text is taken, so this comes last.
  return std::move(writer).take();
}

}  // namespace

std::string encode_editor_font_asset_list(const std::vector<EditorFontAsset>& fonts) {
  return encode_font_list(fonts);
}

std::string encode_editor_system_font_candidate_list(
    const std::vector<EditorSystemFontCandidate>& fonts) {
  return encode_font_list(fonts);
}

}  // namespace wendle::types
