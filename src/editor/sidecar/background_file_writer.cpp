#include "editor/sidecar/background_file_writer.hpp"

#include <limits.h>
#include <sys/uio.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "platform/fd_io.hpp"
#include "platform/start_writeback.hpp"

namespace wendle::editor::sidecar {
namespace {

// Every byte of the pieces, in order, in as few system calls as the system's limit on one
// gathered write allows. A write that takes nothing counts as failed (it would repeat forever).
base::Result<> write_pieces(int fd, const std::vector<calls::PieceBytes>& pieces) {
  std::vector<iovec> parts;
  for (const auto& piece : pieces) {
    for (const auto run : piece.runs())
      parts.push_back({const_cast<std::uint8_t*>(run.data()), run.size()});
  }
  std::size_t next = 0;
  while (next < parts.size()) {
    const int count = static_cast<int>(std::min<std::size_t>(parts.size() - next, IOV_MAX));
    const ssize_t written = ::writev(fd, parts.data() + next, count);
    if (written < 0) {
      if (errno == EINTR) continue;
      return base::fail(platform::system_error_text(errno));
    }
    if (written == 0) return base::fail(platform::system_error_text(EIO));
    // Past the parts written whole, and into the one written in part.
    auto left = static_cast<std::size_t>(written);
    while (left > 0 && left >= parts[next].iov_len) left -= parts[next++].iov_len;
    if (left > 0) {
      parts[next].iov_base = static_cast<std::uint8_t*>(parts[next].iov_base) + left;
      parts[next].iov_len -= left;
    }
  }
  return {};
}

}  // namespace

BackgroundFileWriter::~BackgroundFileWriter() {
  if (in_flight_) (void)in_flight_->wait();
}

base::Result<> BackgroundFileWriter::write(calls::PieceBytes piece) {
  gathered_bytes_ += piece.size();
  gathered_.push_back(std::move(piece));
  if (gathered_bytes_ < kHandOverBytes) return {};
  return hand_over();
}

WrittenPieces BackgroundFileWriter::finish() {
  base::Result<> written = gathered_.empty() ? wait_in_flight() : hand_over();
  if (written) written = wait_in_flight();
  // After a failed write the rest is hashed all the same: the digest is checked before the writes.
  if (!gathered_.empty()) (void)take_gathered();
  return {digest_.finish(), std::move(written)};
}

std::shared_ptr<const std::vector<calls::PieceBytes>> BackgroundFileWriter::take_gathered() {
  auto pieces = std::make_shared<const std::vector<calls::PieceBytes>>(std::move(gathered_));
  gathered_.clear();
  gathered_bytes_ = 0;
  for (const auto& piece : *pieces) {
    for (const auto run : piece.runs()) digest_.add(run, pieces);
  }
  return pieces;
}

base::Result<> BackgroundFileWriter::hand_over() {
  if (auto previous = wait_in_flight(); !previous) return previous;
  auto done = std::make_shared<base::Latch<base::Result<>>>();
  in_flight_ = done;
  // Once enough has been handed over since the last time, the job also starts the writeback of
  // all of it.
  const std::uint64_t writeback_offset = writeback_from_;
  std::uint64_t writeback_length = 0;
  handed_ += gathered_bytes_;
  if (handed_ - writeback_from_ >= kWritebackStepBytes) {
    writeback_length = handed_ - writeback_from_;
    writeback_from_ = handed_;
  }
  // The job owns what it uses and touches nothing of the writer, which may be gone once `done`
  // is set. The pieces are shared with the digest, and so that a job the pool cannot take is
  // cheap to run here instead.
  auto job = [fd = fd_, pieces = take_gathered(), writeback_offset, writeback_length, done] {
    base::Result<> written = write_pieces(fd, *pieces);
    if (written && writeback_length > 0)
      platform::start_writeback(fd, writeback_offset, writeback_length);
    done->set(std::move(written));
  };
  if (pool_ == nullptr || !pool_->submit(job)) job();
  return {};
}

base::Result<> BackgroundFileWriter::wait_in_flight() {
  if (!in_flight_) return {};
  return in_flight_->wait();
}

}  // namespace wendle::editor::sidecar
