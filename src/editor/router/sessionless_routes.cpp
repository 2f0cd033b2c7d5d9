/*
 * Turns each request into one typed ResourceService message and sends it with the caller's
 * deadline. The JSON routes name their method as the template argument of run_route_call, while
 * asset bytes go through read_resource_for_route. Path segments are copied into the message as
 * they stand, except icon names, whose escaped colons are restored first. No state is kept between
 * calls.
 */
#include "editor/router/sessionless_routes.hpp"

#include <optional>
#include <string>
#include <utility>

#include "editor/router/query_number.hpp"
#include "editor/router/route_operation.hpp"
#include "protocol/messages/methods.hpp"

namespace wendle::editor::router {
namespace {

namespace v2 = protocol::v2;
using Resources = v2::rpc::ResourceService;

// The query's value under `name`, or none; an empty value is a value.
std::optional<std::string> query_text(const QueryMap& query, std::string_view name) {
  // Absence and emptiness stay apart here, so each caller decides whether to merge them: the icon
  // search does so for "query" but not for "prefix" or "style".
  const auto found = query.find(name);
  if (found == query.end()) return std::nullopt;
  return found->second;
}

// An icon name is "collection:icon"; the front end escapes the colon in the path and nothing
// else reaches the route escaped, so only "%3A" and "%3a" are turned back into ":".
std::string icon_name(std::string_view segment) {
  std::string name;
  // Decoding only shortens the text, so this one reservation is enough.
  name.reserve(segment.size());
  // One pass, with no second look at what was written: "mdi%3Ahome" shrinks from 10 characters to
  // 8, while "%253A" is copied character by character, since no position in it starts "%3A". A
  // cut-off "%3" at the end matches neither form and is copied too.
  for (std::size_t at = 0; at < segment.size();) {
    const std::string_view rest = segment.substr(at);
    if (rest.starts_with("%3A") || rest.starts_with("%3a")) {
      name += ':';
      at += 3;
    } else {
      name += segment[at];
      ++at;
    }
  }
  return name;
}

}  // namespace

base::Result<codec::ReplyText> route_fonts(const sidecar::SidecarClient& client,
                                           std::chrono::nanoseconds deadline) {
  return run_route_call<Resources::ListFonts>(client, v2::EmptyResourceRequest{}, deadline);
}

base::Result<codec::ReplyText> route_system_fonts(const sidecar::SidecarClient& client,
                                                  std::chrono::nanoseconds deadline) {
  return run_route_call<Resources::ListSystemFonts>(client, v2::EmptyResourceRequest{}, deadline);
}

base::Result<codec::ReplyText> route_image_info(const sidecar::SidecarClient& client,
                                                std::string_view asset_segment,
                                                std::chrono::nanoseconds deadline) {
  const v2::AssetRequest request{.asset_id = std::string{asset_segment}};
  return run_route_call<Resources::GetImageInfo>(client, request, deadline);
}

base::Result<codec::ReplyText> route_icon_search(const sidecar::SidecarClient& client,
                                                 const QueryMap& query,
                                                 std::chrono::nanoseconds deadline) {
  // Two layers: the result fails for malformed text, and the optional inside it is empty when the
  // member is absent. Reading it before the request is built lets a bad offset return with nothing
  // sent.
  const auto offset = optional_query_number(query, "offset");
  if (!offset) return base::fail(offset.error());
  const v2::IconSearchRequest request{
      .query = query_text(query, "query").value_or(std::string{}),
      .prefix = query_text(query, "prefix"),
      .style = query_text(query, "style"),
      .offset = offset->value_or(0),
  };
  return run_route_call<Resources::SearchIcons>(client, request, deadline);
}

base::Result<codec::ReplyText> route_icon(const sidecar::SidecarClient& client,
                                          std::string_view name_segment,
                                          std::chrono::nanoseconds deadline) {
  const v2::IconRequest request{.name = icon_name(name_segment)};
  return run_route_call<Resources::GetIcon>(client, request, deadline);
}

base::Result<ByteReply> route_asset_bytes(const sidecar::SidecarClient& client,
                                          sidecar::AssetKind kind, std::string_view asset_segment,
                                          const router::ByteRange& range,
                                          std::chrono::nanoseconds deadline) {
  using Resource = v2::ResourceRequest::Resource;
  v2::ResourceRequest request;
  request.offset = range.offset;
  request.length = range.length;
  v2::AssetRequest asset{std::string{asset_segment}};
  // Both alternatives are built from an AssetRequest, so the index, not the type, must say which
  // one is meant. Every kind other than font is sent as an image. Only the chosen branch runs, so
  // the asset is moved once.
  request.resource = kind == sidecar::AssetKind::font
                         ? Resource{std::in_place_index<Resource::font>, std::move(asset)}
                         : Resource{std::in_place_index<Resource::image>, std::move(asset)};
  return sidecar::read_resource_for_route(client, std::move(request), deadline);
}

}  // namespace wendle::editor::router
