// Looking up and unpacking the embedded assets. Thread-safe: the table is constant.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "ui/embedded_asset.hpp"

namespace wendle::ui {

// The asset a request path names: a leading "/" is dropped and "/" (or "") names "index.html".
// Exact, case-sensitive match; null when there is none.
const EmbeddedAsset* find_asset(std::span<const EmbeddedAsset> table,
                                std::string_view request_path);

// The asset's bytes, decompressed; the error says why the built-in data is unusable.
[[nodiscard]] base::Result<std::string> decompress_asset(const EmbeddedAsset& asset);

}  // namespace wendle::ui
