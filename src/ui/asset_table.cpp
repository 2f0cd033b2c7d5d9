/*
 * Finds an asset by binary search, which relies on the table being sorted by path in byte order,
 * and unpacks it with Brotli into a buffer of the recorded size.
 */
#include "ui/asset_table.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <cstdint>

namespace wendle::ui {

const EmbeddedAsset* find_asset(std::span<const EmbeddedAsset> table,
                                std::string_view request_path) {
  if (request_path.starts_with('/')) request_path.remove_prefix(1);
  if (request_path.empty()) request_path = "index.html";
  const auto found = std::lower_bound(
      table.begin(), table.end(), request_path,
      [](const EmbeddedAsset& asset, std::string_view path) { return asset.path < path; });
  // lower_bound gives the first path not less than the request, which may be a different, later
  // one, so equality is checked too.
  if (found == table.end() || found->path != request_path) return nullptr;
  return &*found;
}

base::Result<std::string> decompress_asset(const EmbeddedAsset& asset) {
  const std::string_view compressed = asset.compressed();
  std::string bytes(asset.size, '\0');
  std::size_t decoded = bytes.size();
  const auto result = BrotliDecoderDecompress(
      compressed.size(), reinterpret_cast<const std::uint8_t*>(compressed.data()), &decoded,
      reinterpret_cast<std::uint8_t*>(bytes.data()));
  // decoded goes in as the buffer's capacity and comes out as the bytes written: with a recorded
  // size of 100, a stream of 90 bytes decodes but still fails here.
  if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded != asset.size) {
    return base::fail("embedded asset " + std::string(asset.path) + " does not decompress");
  }
  return bytes;
}

}  // namespace wendle::ui
