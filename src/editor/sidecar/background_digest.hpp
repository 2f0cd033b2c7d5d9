// The SHA-256 of a transfer's bytes, computed on the blocking pool a few MiB behind their arrival
// instead of on the thread that receives them, which only hands each piece on and goes back to
// the stream at once. Bytes are handed over a few MiB at a time, one hand-over in flight at a
// time; a transfer smaller than one hand-over is hashed at the end on the calling thread, with no
// thread hop.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "base/latch.hpp"
#include "base/sha256.hpp"
#include "base/worker_pool.hpp"

namespace wendle::editor::sidecar {

// How many bytes are gathered before they are handed over to be hashed.
inline constexpr std::size_t kDigestHandOverBytes = 2u << 20;

class BackgroundDigest {
 public:
  // Without a pool (or when the pool can take no job) every run is hashed on the calling thread.
  explicit BackgroundDigest(base::WorkerPool* pool);
  // Waits for the run in flight: it reads memory that its owner frees next.
  ~BackgroundDigest();
  BackgroundDigest(BackgroundDigest&& other) noexcept;
  BackgroundDigest& operator=(BackgroundDigest&& other) noexcept;
  BackgroundDigest(const BackgroundDigest&) = delete;
  BackgroundDigest& operator=(const BackgroundDigest&) = delete;

  // Takes the bytes that follow those added before. They must stay where they are, unchanged,
  // until finish() has returned or the digest is dropped.
  void add(std::span<const std::uint8_t> bytes);
  // The same for bytes that `holder` keeps where they are: the digest holds it until they have
  // been hashed.
  void add(std::span<const std::uint8_t> bytes, const std::shared_ptr<const void>& holder);

  // Waits until every byte added has been hashed: the digest in lower-case hexadecimal. Once.
  [[nodiscard]] std::string finish();

 private:
  void hand_over();
  void wait_in_flight();

  base::WorkerPool* pool_;
  // Shared with the run in flight, which is the only one using it until its latch is set.
  std::shared_ptr<base::Sha256> sha_;
  std::vector<std::span<const std::uint8_t>> gathered_;
  std::vector<std::shared_ptr<const void>> holders_;
  std::size_t gathered_bytes_ = 0;
  std::shared_ptr<base::Latch<>> in_flight_;
};

}  // namespace wendle::editor::sidecar
