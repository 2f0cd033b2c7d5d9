/*
 * Reads a resource in one blocking pass: the expected identity is taken from the request, the
 * request is prepared and sent, and the opened stream goes to the shared collector together with
 * that identity. read_resource_bytes is a front for library assets that builds the request and
 * then follows the same path.
 */
#include "editor/sidecar/resource_stream.hpp"

#include <utility>
#include <variant>

#include "editor/calls/stream_calls.hpp"
#include "editor/sidecar/finish_call.hpp"
#include "editor/sidecar/prepare_sidecar_call.hpp"

namespace wendle::editor::sidecar {
namespace {

namespace v2 = protocol::v2;
using Resource = v2::ResourceRequest::Resource;

}  // namespace

ByteStreamIdentity identity_of(const v2::ResourceRequest& request) {
  ByteStreamIdentity identity{request.snapshot, request.offset, request.length, std::nullopt};
  // Only a preview request names a candidate revision; for the other kinds the field stays empty.
  if (request.resource.index() == Resource::preview)
    identity.candidate_revision = std::get<Resource::preview>(request.resource).candidate_revision;
  return identity;
}

base::Result<std::vector<std::uint8_t>> collect_resource_stream(
    calls::ReplyStream<calls::ByteChunk<v2::ResourceChunk>> stream, ByteStreamIdentity identity,
    const SidecarClient& client) {
  return collect_byte_stream(std::move(stream), identity, client);
}

base::Result<std::vector<std::uint8_t>> read_resource_for_route(const SidecarClient& client,
                                                                v2::ResourceRequest request,
                                                                std::chrono::nanoseconds deadline) {
  // Taken before the request is moved into the call, after which its fields could no longer be
  // relied on.
  ByteStreamIdentity identity = identity_of(request);
  auto call = prepare_sidecar_call(client, std::move(request), deadline);
  if (!call) return base::fail(call.error());
  auto stream = calls::read_resource(client.channel, *call);
  // A stream that fails to open goes through failed_call_error with the client, whereas a
  // preparation error above is returned unchanged.
  if (!stream) return base::fail(failed_call_error(client, stream.error(), std::nullopt));
  return collect_resource_stream(std::move(*stream), std::move(identity), client);
}

base::Result<std::vector<std::uint8_t>> read_resource_bytes(const SidecarClient& client,
                                                            AssetKind kind, std::string asset_id,
                                                            std::chrono::nanoseconds deadline) {
  // Preparation checks the sidecar again, so one replaced while the request is being built is
  // still refused.
  if (auto current = check_sidecar_instance(client); !current) return base::fail(current.error());
  v2::ResourceRequest request;
  v2::AssetRequest asset{std::move(asset_id)};
  if (kind == AssetKind::font) {
    // Both kinds carry the same asset value, so the alternative is chosen by index.
    request.resource = Resource{std::in_place_index<Resource::font>, std::move(asset)};
  } else {
    request.resource = Resource{std::in_place_index<Resource::image>, std::move(asset)};
  }
  return read_resource_for_route(client, std::move(request), deadline);
}

}  // namespace wendle::editor::sidecar
