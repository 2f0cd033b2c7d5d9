/*
 * Reads library images through a sidecar client, as information or as the whole file.
 * read_image_asset_bytes obtains the client and hands over to fetch_image_asset_info, whose flag
 * picks the resource stream or the info route. Both check the id, because the second is also
 * called directly by code that already has a client.
 */
#include "commands/editor/image_asset_reads.hpp"

#include <string>
#include <utility>
#include <variant>

#include "base/hex.hpp"
#include "editor/sidecar/resource_stream.hpp"

namespace wendle::commands {

bool is_image_asset_id(std::string_view id) {
  if (!id.starts_with(kImageAssetPrefix)) return false;
  // Everything after the prefix must be the digest, so an accepted id holds no slash, dot or query
  // mark and can go into the info path below unescaped.
  const std::string_view digest = id.substr(kImageAssetPrefix.size());
  return base::is_sha256_hex(digest);
}

base::Result<std::vector<std::uint8_t>> read_image_asset_bytes(const SidecarAccess& sidecar,
                                                               std::string_view asset_id) {
  if (!is_image_asset_id(asset_id)) return base::fail(kImageAssetInvalid);
  auto client = sidecar_client(sidecar);
  if (!client) return base::fail(std::move(client.error()));
  auto reply = fetch_image_asset_info(*client, asset_id, true);
  if (!reply) return base::fail(std::move(reply.error()));
  return reply_bytes(std::move(*reply));
}

base::Result<editor::router::RouteReply> fetch_image_asset_info(
    const editor::sidecar::SidecarClient& client, std::string_view asset_id, bool bytes) {
  if (!is_image_asset_id(asset_id)) return base::fail(kImageAssetInvalid);
  if (bytes) {
    auto read = editor::sidecar::read_resource_bytes(client, editor::sidecar::AssetKind::image,
                                                     std::string(asset_id), kImageAssetDeadline);
    if (!read) return base::fail(std::move(read.error()));
    return editor::router::RouteReply{std::move(*read)};
  }
  const std::string path = "/v1/editor/images/" + std::string(asset_id) + "/info";
  return send_route(client, {.method = "GET", .path = path, .deadline = kImageAssetDeadline});
}

}  // namespace wendle::commands
