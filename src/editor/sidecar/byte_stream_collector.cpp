/*
 * Reads a stream of metadata and data messages into one byte vector and gives up at the first
 * message that does not fit. Both chunk types share the same templates; the type of the metadata
 * picks the names_request overload that compares it with the request. collect_byte_stream wraps a
 * call's stream in a source that also checks the instance, while check_byte_chunks takes a source
 * as given. Both end in check_chunks, where the metadata opens the transfer, data is appended to
 * it and the end of the source finishes it.
 */
#include "editor/sidecar/byte_stream_collector.hpp"

#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "editor/sidecar/finish_call.hpp"
#include "editor/sidecar/sidecar_byte_stream.hpp"
#include "editor/sidecar/sidecar_errors.hpp"

namespace wendle::editor::sidecar {
namespace {

namespace v2 = protocol::v2;

std::string_view session_of(const std::optional<v2::SnapshotRef>& snapshot) {
  return snapshot ? std::string_view{snapshot->session_id} : std::string_view{};
}

std::string_view revision_of(const std::optional<v2::SnapshotRef>& snapshot) {
  return snapshot ? std::string_view{snapshot->artifact_revision_id} : std::string_view{};
}

// Compares ids, not presence: an absent snapshot equals one whose two ids are empty.
bool same_snapshot(const std::optional<v2::SnapshotRef>& announced,
                   const std::optional<v2::SnapshotRef>& expected) {
  return session_of(announced) == session_of(expected) &&
         revision_of(announced) == revision_of(expected);
}

// A resource is named by the request's snapshot and, for a preview only, its candidate revision.
bool names_request(const v2::ResourceMetadata& metadata, const ByteStreamIdentity& identity) {
  return same_snapshot(metadata.snapshot, identity.snapshot) &&
         metadata.candidate_revision == identity.candidate_revision;
}

// A document read names its revision outright.
bool names_request(const v2::ArtifactMetadata& metadata, const ByteStreamIdentity& identity) {
  // Presence is tested first because same_snapshot alone would let missing metadata pass for a
  // request with empty ids. An identity that carries a candidate revision never matches a
  // document.
  return metadata.snapshot.has_value() && same_snapshot(metadata.snapshot, identity.snapshot) &&
         !identity.candidate_revision;
}

template <class Metadata>
bool matches_identity(const Metadata& metadata, const ByteStreamIdentity& identity) {
  if (!names_request(metadata, identity) || metadata.offset != identity.offset) return false;
  if (identity.length_limit) return metadata.length <= *identity.length_limit;
  // With a total of 100 and an offset of 40, only a length of 60 passes. The offset is compared
  // with the total first, so that an offset of 120 is refused before the subtraction could go
  // below zero.
  return metadata.offset <= metadata.total_length &&
         metadata.length == metadata.total_length - metadata.offset;
}

template <class Chunk>
base::Result<std::vector<std::uint8_t>> check_chunks(
    const ChunkSource<Chunk>& next, const ByteStreamIdentity& identity,
    const std::shared_ptr<base::ByteBudget>& budget, base::WorkerPool* digest_pool) {
  using Parts = calls::ByteChunk<Chunk>;
  // Empty until the metadata has been accepted, so it also records which message may come next.
  std::optional<SidecarByteStream> transfer;
  for (;;) {
    auto read = next();
    if (!read) return base::fail(std::move(read.error()));
    // The source has ended: without metadata there is nothing to finish, otherwise
    // finish_byte_stream decides whether the transfer yields its bytes.
    if (!*read) {
      if (!transfer) return base::fail(kBytesMetadataMissing);
      return finish_byte_stream(std::move(*transfer));
    }
    auto& parts = (*read)->part;
    if (parts.index() == Parts::kMetadata) {
      // A second metadata would replace the open transfer and lose the pieces already appended.
      if (transfer) return base::fail(kBytesSequenceInvalid);
      auto& metadata = std::get<Parts::kMetadata>(parts);
      if (!matches_identity(metadata, identity)) return base::fail(kBytesIdentityMismatch);
      // Reached only once the identity matches, so metadata for another range or resource never
      // gets as far as the budget.
      auto opened = open_byte_stream(metadata.total_length, metadata.offset, metadata.length,
                                     std::move(metadata.sha256), budget, digest_pool);
      if (!opened) return base::fail(opened.error());
      transfer.emplace(std::move(*opened));
    } else if (parts.index() == Parts::kData) {
      if (!transfer) return base::fail(kBytesMetadataMissing);
      const auto& data = std::get<Parts::kData>(parts);
      if (auto appended = append_byte_chunk(*transfer, data.offset, data.content); !appended)
        return base::fail(appended.error());
    } else {
      return base::fail(kBytesSequenceInvalid);
    }
  }
}

template <class Chunk>
base::Result<std::vector<std::uint8_t>> collect(calls::ReplyStream<calls::ByteChunk<Chunk>> stream,
                                                const ByteStreamIdentity& identity,
                                                const SidecarClient& client) {
  const ChunkSource<Chunk> next = [&]() -> base::Result<std::optional<calls::ByteChunk<Chunk>>> {
    auto read = stream.next();
    if (!read) return base::fail(failed_call_error(client, read.error(), std::nullopt));
    if (!*read) return std::nullopt;
    // Checked after the read, since the sidecar may have been replaced while next() was waiting;
    // the message just read is then dropped.
    if (auto current = check_sidecar_instance(client); !current) return base::fail(current.error());
    return std::move(**read);
  };
  return check_chunks(next, identity, client.byte_budget, client.background_pool);
}

}  // namespace

base::Result<std::vector<std::uint8_t>> check_byte_chunks(
    const ChunkSource<v2::ResourceChunk>& next, const ByteStreamIdentity& identity,
    const std::shared_ptr<base::ByteBudget>& budget) {
  // There is no client here to take a pool from, so none is passed on.
  return check_chunks(next, identity, budget, nullptr);
}

base::Result<std::vector<std::uint8_t>> check_byte_chunks(
    const ChunkSource<v2::ArtifactChunk>& next, const ByteStreamIdentity& identity,
    const std::shared_ptr<base::ByteBudget>& budget) {
  return check_chunks(next, identity, budget, nullptr);
}

base::Result<std::vector<std::uint8_t>> collect_byte_stream(
    calls::ReplyStream<calls::ByteChunk<v2::ResourceChunk>> stream,
    const ByteStreamIdentity& identity, const SidecarClient& client) {
  return collect<v2::ResourceChunk>(std::move(stream), identity, client);
}

base::Result<std::vector<std::uint8_t>> collect_byte_stream(
    calls::ReplyStream<calls::ByteChunk<v2::ArtifactChunk>> stream,
    const ByteStreamIdentity& identity, const SidecarClient& client) {
  return collect<v2::ArtifactChunk>(std::move(stream), identity, client);
}

}  // namespace wendle::editor::sidecar
