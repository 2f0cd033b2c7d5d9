// The requests under /v1/editor/ that belong to no session: the font and system-font lists, icon
// search and icons, image information (JSON text, through the router's text ending) and the bytes
// of library fonts and images.
//
// Each JSON route sends one ResourceService request and answers the reply as the front end's JSON.
// The requests carry no session and no request id, so a failed call is answered at once with its
// error code, never looked up or sent again. Each blocks for its call; worker threads only.
#pragma once

#include <chrono>
#include <string_view>

#include "base/result.hpp"
#include "editor/codec/bridge_json.hpp"
#include "editor/router/query_map.hpp"
#include "editor/router/range_header.hpp"
#include "editor/router/route_request.hpp"
#include "editor/sidecar/resource_stream.hpp"
#include "editor/sidecar/sidecar_client.hpp"

namespace wendle::editor::router {

// GET /v1/editor/fonts: ResourceService.ListFonts.
[[nodiscard]] base::Result<codec::ReplyText> route_fonts(const sidecar::SidecarClient& client,
                                                         std::chrono::nanoseconds deadline);

// GET /v1/editor/system-fonts: ResourceService.ListSystemFonts.
[[nodiscard]] base::Result<codec::ReplyText> route_system_fonts(
    const sidecar::SidecarClient& client, std::chrono::nanoseconds deadline);

// GET /v1/editor/images/{id}/info: ResourceService.GetImageInfo for the id segment as it stands
// (the commands check the id's form; the sidecar judges it).
[[nodiscard]] base::Result<codec::ReplyText> route_image_info(const sidecar::SidecarClient& client,
                                                              std::string_view asset_segment,
                                                              std::chrono::nanoseconds deadline);

// GET /v1/editor/icons/search: ResourceService.SearchIcons from the query's "query" (empty when
// absent), "prefix" and "style" (unset when absent, which differs from empty) and "offset" (0 when
// absent; a value that is no number text is "sidecar_request_invalid" and nothing is sent).
[[nodiscard]] base::Result<codec::ReplyText> route_icon_search(const sidecar::SidecarClient& client,
                                                               const QueryMap& query,
                                                               std::chrono::nanoseconds deadline);

// GET /v1/editor/icons/{name}: ResourceService.GetIcon for the name segment (still
// percent-encoded) with only its escaped colons decoded: "mdi%3Ahome" and "mdi%3ahome" ask for
// "mdi:home", while "%20" or "%253A" stay as they are.
[[nodiscard]] base::Result<codec::ReplyText> route_icon(const sidecar::SidecarClient& client,
                                                        std::string_view name_segment,
                                                        std::chrono::nanoseconds deadline);

// GET /v1/editor/fonts/{id}/bytes and /v1/editor/images/{id}/bytes: the asset's bytes in the
// request's range, with no snapshot and the id segment as the asset id (the sidecar checks its
// form). The bytes, or the error of read_resource_for_route; no further check. Blocks.
[[nodiscard]] base::Result<ByteReply> route_asset_bytes(const sidecar::SidecarClient& client,
                                                        sidecar::AssetKind kind,
                                                        std::string_view asset_segment,
                                                        const router::ByteRange& range,
                                                        std::chrono::nanoseconds deadline);

}  // namespace wendle::editor::router
