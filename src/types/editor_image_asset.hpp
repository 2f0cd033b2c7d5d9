// The pixel size of an image asset, as the image info routes answer it and as the image import
// commands return it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/json_record.hpp"

namespace wendle::types {

struct EditorImageAsset {
  std::string asset_id;
  std::uint32_t width = 0;  // pixels
  std::uint32_t height = 0;

  friend bool operator==(const EditorImageAsset&, const EditorImageAsset&) = default;
};

[[nodiscard]] base::JsonResult<EditorImageAsset> parse_editor_image_asset(std::string_view text);

}  // namespace wendle::types

template <>
struct wendle::base::JsonRecord<wendle::types::EditorImageAsset> {
  using R = wendle::types::EditorImageAsset;
  // clang-format off
  static constexpr auto spec = record<R>("EditorImageAsset", UnknownKeys::ignore,
      required("assetId", &R::asset_id),
      required("width", &R::width),
      required("height", &R::height));
  // clang-format on
};

extern template std::string wendle::base::encode_to_text(const wendle::types::EditorImageAsset&);
