#include "editor/sidecar/resource_stream.hpp"

#include <string_view>
#include <utility>
#include <variant>

#include "editor/grpc/stream_calls.hpp"
#include "editor/sidecar/finish_call.hpp"
#include "editor/sidecar/prepare_sidecar_call.hpp"
#include "editor/sidecar/sidecar_byte_stream.hpp"
#include "editor/sidecar/sidecar_errors.hpp"

namespace wendle::editor::sidecar {
namespace {

namespace v2 = protocol::v2;
using Chunk = v2::ResourceChunk::Chunk;
using Resource = v2::ResourceRequest::Resource;

std::string_view session_of(const std::optional<v2::SnapshotRef>& snapshot) {
  return snapshot ? std::string_view{snapshot->session_id} : std::string_view{};
}

std::string_view revision_of(const std::optional<v2::SnapshotRef>& snapshot) {
  return snapshot ? std::string_view{snapshot->artifact_revision_id} : std::string_view{};
}

bool matches_identity(const v2::ResourceMetadata& metadata, const ByteStreamIdentity& identity) {
  if (session_of(metadata.snapshot) != session_of(identity.snapshot) ||
      revision_of(metadata.snapshot) != revision_of(identity.snapshot))
    return false;
  if (metadata.offset != identity.offset) return false;
  if (metadata.candidate_revision != identity.candidate_revision) return false;
  if (identity.length_limit) return metadata.length <= *identity.length_limit;
  // Asked to the end: a shorter range would hand back a cut resource without a digest test.
  return metadata.offset <= metadata.total_length &&
         metadata.length == metadata.total_length - metadata.offset;
}

}  // namespace

ByteStreamIdentity identity_of(const v2::ResourceRequest& request) {
  ByteStreamIdentity identity{request.snapshot, request.offset, request.length, std::nullopt};
  if (request.resource.index() == Resource::preview)
    identity.candidate_revision = std::get<Resource::preview>(request.resource).candidate_revision;
  return identity;
}

base::Result<std::vector<std::uint8_t>> collect_resource_stream(
    calls::ReplyStream<v2::ResourceChunk> stream, ByteStreamIdentity identity,
    const SidecarClient& client) {
  std::optional<SidecarByteStream> transfer;
  for (;;) {
    auto read = stream.next();
    if (!read) return base::fail(failed_call_error(client, read.error(), std::nullopt));
    if (!*read) {
      if (!transfer) return base::fail(kBytesMetadataMissing);
      return finish_byte_stream(std::move(*transfer));
    }
    if (auto current = check_sidecar_instance(client); !current) return base::fail(current.error());
    Chunk& chunk = (*read)->chunk;
    if (chunk.index() == Chunk::metadata) {
      if (transfer) return base::fail(kBytesSequenceInvalid);
      auto& metadata = std::get<Chunk::metadata>(chunk);
      if (!matches_identity(metadata, identity)) return base::fail(kBytesIdentityMismatch);
      auto opened = open_byte_stream(metadata.total_length, metadata.offset, metadata.length,
                                     std::move(metadata.sha256), client.byte_budget);
      if (!opened) return base::fail(opened.error());
      transfer.emplace(std::move(*opened));
    } else if (chunk.index() == Chunk::data) {
      if (!transfer) return base::fail(kBytesMetadataMissing);
      const auto& data = std::get<Chunk::data>(chunk);
      if (auto appended = append_byte_chunk(*transfer, data.offset, data.content); !appended)
        return base::fail(appended.error());
    } else {
      return base::fail(kBytesSequenceInvalid);
    }
  }
}

base::Result<std::vector<std::uint8_t>> read_resource_for_route(const SidecarClient& client,
                                                                v2::ResourceRequest request,
                                                                std::chrono::nanoseconds deadline) {
  ByteStreamIdentity identity = identity_of(request);
  auto call = prepare_sidecar_call(client, std::move(request), deadline);
  if (!call) return base::fail(call.error());
  auto stream = calls::read_resource(client.channel, *call);
  if (!stream) return base::fail(failed_call_error(client, stream.error(), std::nullopt));
  return collect_resource_stream(std::move(*stream), std::move(identity), client);
}

base::Result<std::vector<std::uint8_t>> read_resource_bytes(const SidecarClient& client,
                                                            AssetKind kind, std::string asset_id,
                                                            std::chrono::nanoseconds deadline) {
  if (auto current = check_sidecar_instance(client); !current) return base::fail(current.error());
  v2::ResourceRequest request;
  v2::AssetRequest asset{std::move(asset_id)};
  if (kind == AssetKind::font) {
    request.resource = Resource{std::in_place_index<Resource::font>, std::move(asset)};
  } else {
    request.resource = Resource{std::in_place_index<Resource::image>, std::move(asset)};
  }
  return read_resource_for_route(client, std::move(request), deadline);
}

}  // namespace wendle::editor::sidecar
