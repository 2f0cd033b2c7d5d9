/*
 * Gathers spans up to a threshold, then gives the run and its holders to a pool job that updates
 * the shared hash. Each hand-over first waits for the previous one, so runs are hashed in the
 * order they were added and by one thread at a time. finish() waits likewise, then hashes the
 * remainder itself.
 */
#include "editor/sidecar/background_digest.hpp"

#include <utility>

namespace wendle::editor::sidecar {

BackgroundDigest::BackgroundDigest(base::WorkerPool* pool)
    : pool_(pool), sha_(std::make_shared<base::Sha256>()) {}

BackgroundDigest::~BackgroundDigest() { wait_in_flight(); }

BackgroundDigest::BackgroundDigest(BackgroundDigest&& other) noexcept
    : pool_(other.pool_),
      sha_(std::move(other.sha_)),
      gathered_(std::exchange(other.gathered_, {})),
      holders_(std::exchange(other.holders_, {})),
      gathered_bytes_(std::exchange(other.gathered_bytes_, 0)),
      in_flight_(std::move(other.in_flight_)) {}

BackgroundDigest& BackgroundDigest::operator=(BackgroundDigest&& other) noexcept {
  if (this != &other) {
    // The old run must end before its latch is replaced, or nothing could wait for it while it
    // reads its owner's memory.
    wait_in_flight();
    pool_ = other.pool_;
    sha_ = std::move(other.sha_);
    gathered_ = std::exchange(other.gathered_, {});
    holders_ = std::exchange(other.holders_, {});
    gathered_bytes_ = std::exchange(other.gathered_bytes_, 0);
    in_flight_ = std::move(other.in_flight_);
  }
  return *this;
}

void BackgroundDigest::add(std::span<const std::uint8_t> bytes) {
  gathered_.push_back(bytes);
  gathered_bytes_ += bytes.size();
  // With pieces of 262,144 bytes, the eighth reaches the 2,097,152 byte threshold.
  if (gathered_bytes_ >= kDigestHandOverBytes) hand_over();
}

void BackgroundDigest::add(std::span<const std::uint8_t> bytes,
                           const std::shared_ptr<const void>& holder) {
  // Stored before the bytes are added, because that call may hand over the run and its holders
  // together. Consecutive pieces of one holder share an entry.
  if (holders_.empty() || holders_.back() != holder) holders_.push_back(holder);
  add(bytes);
}

std::string BackgroundDigest::finish() {
  wait_in_flight();
  for (const auto run : gathered_) sha_->update(run);
  gathered_.clear();
  holders_.clear();
  gathered_bytes_ = 0;
  return sha_->finish();
}

void BackgroundDigest::hand_over() {
  wait_in_flight();
  auto done = std::make_shared<base::Latch<>>();
  auto job = [sha = sha_, runs = std::exchange(gathered_, {}),
              holders = std::exchange(holders_, {}), done] {
    for (const auto run : runs) sha->update(run);
    done->set();
  };
  gathered_bytes_ = 0;
  in_flight_ = done;
  // A job run here sets the latch before returning, so the next wait ends at once.
  if (pool_ == nullptr || !pool_->submit(job)) job();
}

void BackgroundDigest::wait_in_flight() {
  if (!in_flight_) return;
  (void)in_flight_->wait();
  in_flight_.reset();
}

}  // namespace wendle::editor::sidecar
