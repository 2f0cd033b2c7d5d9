/*
 * Answers routes that take a sidecar client but no session. The font list, image info and icon
 * routes fail at once with kSidecarRpcNotFound and leave their parameters unread. Only
 * route_asset_bytes does work: it packs the asset and the byte range into a ResourceRequest and
 * leaves the read to read_resource_for_route.
 */
#include "editor/grpc/router/sessionless_routes.hpp"

#include <string>
#include <utility>

#include "editor/grpc/router/router_errors.hpp"

namespace wendle::editor::router {

namespace v2 = protocol::v2;

base::Result<base::JsonValue> route_fonts(const sidecar::SidecarClient&, std::chrono::nanoseconds) {
  return base::fail(kSidecarRpcNotFound);
}

base::Result<base::JsonValue> route_system_fonts(const sidecar::SidecarClient&,
                                                 std::chrono::nanoseconds) {
  return base::fail(kSidecarRpcNotFound);
}

base::Result<base::JsonValue> route_image_info(const sidecar::SidecarClient&, std::string_view,
                                               std::chrono::nanoseconds) {
  return base::fail(kSidecarRpcNotFound);
}

base::Result<base::JsonValue> route_icon_search(const sidecar::SidecarClient&, const QueryMap&,
                                                std::chrono::nanoseconds) {
  return base::fail(kSidecarRpcNotFound);
}

base::Result<base::JsonValue> route_icon(const sidecar::SidecarClient&, std::string_view,
                                         std::chrono::nanoseconds) {
  return base::fail(kSidecarRpcNotFound);
}

base::Result<ByteReply> route_asset_bytes(const sidecar::SidecarClient& client,
                                          sidecar::AssetKind kind, std::string_view asset_segment,
                                          const calls::ByteRange& range,
                                          std::chrono::nanoseconds deadline) {
  using Resource = v2::ResourceRequest::Resource;
  v2::ResourceRequest request;
  // The range goes over as given; nothing here compares it with the size of the asset.
  request.offset = range.offset;
  request.length = range.length;
  // Copies the segment into a string of its own, without decoding or checking it.
  v2::AssetRequest asset{std::string{asset_segment}};
  // Both alternatives are built from the same AssetRequest, so the index is what tells a font from
  // an image. A kind other than font is sent as an image. Just one branch runs, so the asset is
  // moved once.
  request.resource = kind == sidecar::AssetKind::font
                         ? Resource{std::in_place_index<Resource::font>, std::move(asset)}
                         : Resource{std::in_place_index<Resource::image>, std::move(asset)};
  return sidecar::read_resource_for_route(client, std::move(request), deadline);
}

}  // namespace wendle::editor::router
