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
  if (auto previous = wait_for_writes(); !previous) return previous;
  auto done = std::make_shared<base::Latch<base::Result<>>>();
  in_flight_ = done;
  // Once enough has been handed over since the last time, the job also starts the writeback of
  // all of it.
  const std::uint64_t writeback_offset = writeback_from_;
  std::uint64_t writeback_length = 0;
  handed_ += piece.size();
  if (handed_ - writeback_from_ >= kWritebackStepBytes) {
    writeback_length = handed_ - writeback_from_;
    writeback_from_ = handed_;
  }
  // The job owns what it uses and touches nothing of the writer, which may be gone once `done`
  // is set. The piece is shared so that a job the pool cannot take is cheap to run here instead.
  auto job = [fd = fd_, piece = std::make_shared<const std::vector<std::uint8_t>>(std::move(piece)),
              writeback_offset, writeback_length, done] {
    auto written = platform::write_all(
        fd, std::string_view{reinterpret_cast<const char*>(piece->data()), piece->size()});
    if (written && writeback_length > 0)
      platform::start_writeback(fd, writeback_offset, writeback_length);
    done->set(std::move(written));
  };
  if (pool_ == nullptr || !pool_->submit(job)) job();
  return {};
}

base::Result<> BackgroundFileWriter::wait_for_writes() {
  if (!in_flight_) return {};
  return in_flight_->wait();
}

}  // namespace wendle::editor::sidecar
