// One transfer of a byte range from the sidecar, assembled in memory: opened from the announced
// metadata within the client's byte budget, fed the pieces in order, finished once complete (and,
// for a whole object, only when its SHA-256 matches the announced digest). The digest of a whole
// object is computed while the pieces arrive (BackgroundDigest), not in a second pass over the
// assembled bytes after the last, so that it is ready soon after the stream ends.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/byte_budget.hpp"
#include "base/result.hpp"
#include "base/worker_pool.hpp"
#include "editor/calls/piece_bytes.hpp"
#include "editor/sidecar/background_digest.hpp"

namespace wendle::editor::sidecar {

// The largest data piece a stream may carry, and the largest range one transfer may announce.
inline constexpr std::uint64_t kMaxPieceBytes = 262'144;
inline constexpr std::uint64_t kMaxTransferBytes = 536'870'912;

// Whether a piece of `size` bytes at `offset` continues a range at `next` that ends at `end`:
// exactly at `next`, 1 to 262,144 bytes, and not past `end` (nor past 2^64 - 1).
[[nodiscard]] bool is_next_piece(std::uint64_t next, std::uint64_t end, std::uint64_t offset,
                                 std::uint64_t size);

// Holds `end - start` bytes of the budget from open to finish or drop, whatever the outcome.
// Move-only; one task at a time.
class SidecarByteStream {
 public:
  SidecarByteStream(SidecarByteStream&&) noexcept = default;
  // Not assignable: the digest in flight reads the bytes, which must outlive it.
  SidecarByteStream& operator=(SidecarByteStream&&) = delete;

  [[nodiscard]] std::uint64_t start() const { return start_; }
  [[nodiscard]] std::uint64_t end() const { return end_; }
  [[nodiscard]] std::uint64_t total_length() const { return total_length_; }
  // Where the next piece must start.
  [[nodiscard]] std::uint64_t next_offset() const { return start_ + bytes_.size(); }

 private:
  friend base::Result<SidecarByteStream> open_byte_stream(std::uint64_t, std::uint64_t,
                                                          std::uint64_t, std::string,
                                                          std::shared_ptr<base::ByteBudget>,
                                                          base::WorkerPool*);
  friend base::Result<> append_byte_chunk(SidecarByteStream&, std::uint64_t,
                                          std::span<const std::uint8_t>);
  friend base::Result<> append_byte_chunk(SidecarByteStream&, std::uint64_t,
                                          const calls::PieceBytes&);
  friend base::Result<std::vector<std::uint8_t>> finish_byte_stream(SidecarByteStream);

  SidecarByteStream(std::string expected_sha256, base::ByteReservation budget_permits,
                    std::uint64_t start, std::uint64_t end, std::uint64_t total_length,
                    base::WorkerPool* digest_pool);

  // Checks the piece, then copies its runs to the end of the bytes.
  template <class Runs>
  friend base::Result<> append_runs(SidecarByteStream& stream, std::uint64_t offset,
                                    std::uint64_t size, const Runs& runs);

  std::string expected_sha256_;
  std::vector<std::uint8_t> bytes_;
  // The digest of the bytes so far, only for a read of the whole object. After the bytes, so that
  // it ends (waiting for its run in flight) before they are freed.
  std::optional<BackgroundDigest> digest_;
  base::ByteReservation budget_permits_;
  std::uint64_t start_ = 0;
  std::uint64_t end_ = 0;
  std::uint64_t total_length_ = 0;
};

// Opens the transfer of `length` bytes at `offset` of an object of `total_length`, announced
// with `sha256`. The first failing test decides: "sidecar_range_invalid" (offset + length past
// 2^64 - 1), "sidecar_bytes_metadata_invalid" (length 0 or over 536,870,912, a range past the
// total length, or a digest text not 64 bytes long; its characters are not looked at here),
// "sidecar_bytes_resource_exhausted" (the budget cannot give `length` bytes now; it never waits).
// The buffer is reserved once, at `length`. The digest of a whole object is computed on
// `digest_pool` as the pieces arrive, or on the appending thread without one.
[[nodiscard]] base::Result<SidecarByteStream> open_byte_stream(
    std::uint64_t total_length, std::uint64_t offset, std::uint64_t length, std::string sha256,
    std::shared_ptr<base::ByteBudget> budget, base::WorkerPool* digest_pool = nullptr);

// Appends the piece at `offset`, or fails "sidecar_bytes_sequence_invalid" (see is_next_piece)
// and leaves the stream as it was. The second form copies a piece straight out of the slices it
// was received in.
[[nodiscard]] base::Result<> append_byte_chunk(SidecarByteStream& stream, std::uint64_t offset,
                                               std::span<const std::uint8_t> content);
[[nodiscard]] base::Result<> append_byte_chunk(SidecarByteStream& stream, std::uint64_t offset,
                                               const calls::PieceBytes& content);

// The bytes of the range, exactly `end - start` of them; "sidecar_bytes_incomplete" when some are
// missing; for a read of the whole object (start 0, end = total length)
// "sidecar_bytes_digest_mismatch" unless their SHA-256 in lower-case hexadecimal is exactly the
// announced text (a range is not digest-checked: the digest covers the whole object). The budget
// bytes are given back in every outcome.
[[nodiscard]] base::Result<std::vector<std::uint8_t>> finish_byte_stream(SidecarByteStream stream);

}  // namespace wendle::editor::sidecar
