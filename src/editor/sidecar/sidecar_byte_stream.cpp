/*
 * Assembles one announced byte range in memory. Opening checks the announced numbers, takes the
 * budget and reserves the buffer; each append passes the same sequence check before it copies
 * bytes and feeds the digest; finishing consumes the stream and hands out its buffer. Progress is
 * simply the number of bytes held, so a refused piece needs no undoing.
 */
#include "editor/sidecar/sidecar_byte_stream.hpp"

#include <limits>
#include <utility>

#include "editor/calls/call_errors.hpp"
#include "editor/sidecar/sidecar_errors.hpp"
#include "platform/huge_page_hint.hpp"

namespace wendle::editor::sidecar {
namespace {

constexpr std::size_t kSha256TextLength = 64;

}  // namespace

bool is_next_piece(std::uint64_t next, std::uint64_t end, std::uint64_t offset,
                   std::uint64_t size) {
  // The room above `offset` is tested before `offset + size` is formed, so the sum cannot wrap to
  // a small number that would pass. With `next` 262,144 and `end` 300,000, a piece may hold 1 to
  // 37,856 bytes.
  return offset == next && size >= 1 && size <= kMaxPieceBytes &&
         size <= std::numeric_limits<std::uint64_t>::max() - offset && offset + size <= end;
}

SidecarByteStream::SidecarByteStream(std::string expected_sha256,
                                     base::ByteReservation budget_permits, std::uint64_t start,
                                     std::uint64_t end, std::uint64_t total_length,
                                     base::WorkerPool* digest_pool)
    : expected_sha256_(std::move(expected_sha256)),
      budget_permits_(std::move(budget_permits)),
      start_(start),
      end_(end),
      total_length_(total_length) {
  // Accepted pieces never exceed this capacity, so appending does not reallocate and the spans
  // given to the digest stay valid while it reads them.
  bytes_.reserve(end - start);
  // A large transfer is written into fresh memory; huge pages spare one fault per 4 KiB of it.
  platform::advise_huge_pages(bytes_.data(), bytes_.capacity());
  if (start == 0 && end == total_length) digest_.emplace(digest_pool);
}

base::Result<SidecarByteStream> open_byte_stream(std::uint64_t total_length, std::uint64_t offset,
                                                 std::uint64_t length, std::string sha256,
                                                 std::shared_ptr<base::ByteBudget> budget,
                                                 base::WorkerPool* digest_pool) {
  // Tested first because the next condition adds the same two numbers.
  if (length > std::numeric_limits<std::uint64_t>::max() - offset)
    return base::fail(calls::kSidecarRangeInvalid);
  if (length == 0 || length > kMaxTransferBytes || offset + length > total_length ||
      sha256.size() != kSha256TextLength)
    return base::fail(kBytesMetadataInvalid);
  // Taken before the buffer is allocated, so a transfer the budget refuses costs no memory.
  auto permits = base::ByteReservation::try_reserve(std::move(budget), length);
  if (!permits) return base::fail(kBytesResourceExhausted);
  return SidecarByteStream(std::move(sha256), std::move(*permits), offset, offset + length,
                           total_length, digest_pool);
}

template <class Runs>
base::Result<> append_runs(SidecarByteStream& stream, std::uint64_t offset, std::uint64_t size,
                           const Runs& runs) {
  if (!is_next_piece(stream.next_offset(), stream.end_, offset, size))
    return base::fail(kBytesSequenceInvalid);
  // The old size marks where the piece begins, so that its runs reach the digest as one span.
  const std::size_t from = stream.bytes_.size();
  for (const auto& run : runs) stream.bytes_.insert(stream.bytes_.end(), run.begin(), run.end());
  if (stream.digest_) stream.digest_->add(std::span{stream.bytes_}.subspan(from));
  return {};
}

base::Result<> append_byte_chunk(SidecarByteStream& stream, std::uint64_t offset,
                                 std::span<const std::uint8_t> content) {
  return append_runs(stream, offset, content.size(), std::span{&content, 1});
}

base::Result<> append_byte_chunk(SidecarByteStream& stream, std::uint64_t offset,
                                 const calls::PieceBytes& content) {
  return append_runs(stream, offset, content.size(), content.runs());
}

base::Result<std::vector<std::uint8_t>> finish_byte_stream(SidecarByteStream stream) {
  // Tested before the digest, so a short stream is reported as incomplete and not as a mismatch.
  if (stream.next_offset() != stream.end_) return base::fail(kBytesIncomplete);
  if (stream.digest_ && stream.digest_->finish() != stream.expected_sha256_)
    return base::fail(kBytesDigestMismatch);
  // A member is not moved implicitly on return; without the move the whole range would be copied.
  return std::move(stream.bytes_);
}

}  // namespace wendle::editor::sidecar
