#include "editor/sidecar/background_file_writer.hpp"

#include <string_view>
#include <utility>

#include "platform/fd_io.hpp"
#include "platform/start_writeback.hpp"

namespace wendle::editor::sidecar {

BackgroundFileWriter::~BackgroundFileWriter() {
  if (in_flight_) (void)in_flight_->wait();
}

base::Result<> BackgroundFileWriter::write(std::vector<std::uint8_t> piece) {
  gathered_bytes_ += piece.size();
  gathered_.push_back(std::move(piece));
  if (gathered_bytes_ < kHandOverBytes) return {};
  return hand_over();
}

base::Result<> BackgroundFileWriter::wait_for_writes() {
  if (!gathered_.empty()) {
    if (auto handed = hand_over(); !handed) return handed;
  }
  return wait_in_flight();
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
  // is set. The pieces are shared so that a job the pool cannot take is cheap to run here instead.
  auto pieces =
      std::make_shared<const std::vector<std::vector<std::uint8_t>>>(std::move(gathered_));
  gathered_.clear();
  gathered_bytes_ = 0;
  auto job = [fd = fd_, pieces, writeback_offset, writeback_length, done] {
    base::Result<> written;
    for (const auto& piece : *pieces) {
      written = platform::write_all(
          fd, std::string_view{reinterpret_cast<const char*>(piece.data()), piece.size()});
      if (!written) break;
    }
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
