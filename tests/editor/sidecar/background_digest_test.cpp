// The digest worked out on the pool while a buffer fills is the SHA-256 of everything added, in
// order, whether it was handed over in runs or hashed at the end, with or without a pool.
#include "editor/sidecar/background_digest.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "base/sha256.hpp"

namespace wendle::editor::sidecar {
namespace {

std::vector<std::uint8_t> digest_input(std::size_t size) {
  std::vector<std::uint8_t> out(size);
  for (std::size_t i = 0; i < size; ++i) out[i] = static_cast<std::uint8_t>(i * 131 + 5);
  return out;
}

TEST(BackgroundDigest, IsTheDigestOfEverythingAddedInOrder) {
  base::WorkerPool pool;
  for (base::WorkerPool* on : {&pool, static_cast<base::WorkerPool*>(nullptr)}) {
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, kDigestHandOverBytes - 1,
                                   kDigestHandOverBytes, 5 * kDigestHandOverBytes / 2 + 3}) {
      SCOPED_TRACE(testing::Message() << size << " bytes" << (on ? " on the pool" : ""));
      const auto bytes = digest_input(size);
      BackgroundDigest digest{on};
      // In pieces of the size a stream carries, the last one shorter.
      for (std::size_t at = 0; at < size; at += 262144)
        digest.add(std::span{bytes}.subspan(at, std::min<std::size_t>(262144, size - at)));
      EXPECT_EQ(digest.finish(), base::sha256_hex(bytes));
    }
  }
}

TEST(BackgroundDigest, BytesAHolderKeepsNeedNotOutliveTheirAdding) {
  base::WorkerPool pool;
  BackgroundDigest digest{&pool};
  std::vector<std::uint8_t> all;
  for (int i = 0; i < 12; ++i) {
    auto piece = std::make_shared<const std::vector<std::uint8_t>>(digest_input(262144 + i));
    all.insert(all.end(), piece->begin(), piece->end());
    digest.add(std::span{*piece}, piece);
  }
  EXPECT_EQ(digest.finish(), base::sha256_hex(all));
}

}  // namespace
}  // namespace wendle::editor::sidecar
