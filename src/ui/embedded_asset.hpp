// The front end's files as the program carries them: Brotli-compressed at build time (by
// tools/compress_assets) and compiled in. The table is sorted by path.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace wendle::ui {

struct EmbeddedAsset {
  std::string_view path;       // relative, "/"-separated, as served under the app's origin
  std::string_view mime_type;  // the Content-Type it is served with
  std::size_t size;            // bytes after decompression
  std::string_view (*compressed)() noexcept;
};

// The assets built from web/.
std::span<const EmbeddedAsset> web_assets() noexcept;

}  // namespace wendle::ui
