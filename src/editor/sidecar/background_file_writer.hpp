// Writes the pieces of a download to an open file on the blocking pool while the next pieces are
// being received, and computes their SHA-256 on the pool beside the write (BackgroundDigest), so
// that the receiving thread only hands pieces over. Pieces are gathered into hand-overs of a few
// MiB: handing each 256 KiB piece over on its own made the reader wait for a pool thread to be
// scheduled once per piece, which halved a save's speed where cores are few. At most one
// hand-over is in flight: the next is handed over only once the one before it has been written.
// A hand-over goes to the file in gathered writes straight from the memory the pieces were
// received in, never copied on the way. Every few MiB the system is asked to start writing the
// pages out, so that the full sync at the end does not wait for the whole file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/latch.hpp"
#include "base/result.hpp"
#include "base/worker_pool.hpp"
#include "editor/calls/piece_bytes.hpp"
#include "editor/sidecar/background_digest.hpp"

namespace wendle::editor::sidecar {

// How many bytes are written between two requests to start their writeback.
inline constexpr std::uint64_t kWritebackStepBytes = 2ull << 20;
// How many bytes are gathered before they are handed over to be written.
inline constexpr std::uint64_t kHandOverBytes = 2ull << 20;

// The end of a writer's work: the SHA-256 of every piece it was given, in lower-case hexadecimal
// (also of pieces whose write failed), and whether all of them were written.
struct WrittenPieces {
  std::string sha256;
  base::Result<> written;
};

class BackgroundFileWriter {
 public:
  // `fd` must stay open while the writer lives. Without a pool (or when the pool can take no job)
  // each hand-over is written on the calling thread.
  BackgroundFileWriter(int fd, base::WorkerPool* pool) : fd_(fd), pool_(pool), digest_(pool) {}
  // Waits for the write in flight, so that nothing touches the file once its owner goes on.
  ~BackgroundFileWriter();
  BackgroundFileWriter(const BackgroundFileWriter&) = delete;
  BackgroundFileWriter& operator=(const BackgroundFileWriter&) = delete;

  // Gathers the piece; once a hand-over's worth is gathered, waits until the previous hand-over
  // is written and hands this one over. The failure of the previous write (the system's text)
  // is returned instead, and the gathered pieces are not taken.
  [[nodiscard]] base::Result<> write(calls::PieceBytes piece);

  // Hands over what is still gathered and waits for the last write. Once; write no more after it.
  [[nodiscard]] WrittenPieces finish();

 private:
  [[nodiscard]] base::Result<> hand_over();
  [[nodiscard]] base::Result<> wait_in_flight();
  // Moves the gathered pieces into one shared batch, whose bytes go to the digest.
  [[nodiscard]] std::shared_ptr<const std::vector<calls::PieceBytes>> take_gathered();

  int fd_;
  base::WorkerPool* pool_;
  // Pieces received but not yet handed over, and their size.
  std::vector<calls::PieceBytes> gathered_;
  std::uint64_t gathered_bytes_ = 0;
  // Bytes handed over so far, and where the range not yet sent to writeback begins.
  std::uint64_t handed_ = 0;
  std::uint64_t writeback_from_ = 0;
  BackgroundDigest digest_;
  // Set once the hand-over in flight is written; none before the first.
  std::shared_ptr<base::Latch<base::Result<>>> in_flight_;
};

}  // namespace wendle::editor::sidecar
