// The in-memory transfer: the limits of the announced range, the byte budget, the order of the
// pieces, completeness and the digest of whole objects.
#include "editor/sidecar/sidecar_byte_stream.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <limits>

#include "base/sha256.hpp"

namespace wendle::editor::sidecar {
namespace {

// Takes transfers through their three steps without any engine. Opening checks the announced range
// and reserves its length in a shared budget, appending accepts pieces strictly in order, and
// finishing takes the stream over, checks that it is complete and, for a whole object, that its
// digest matches, then hands out the bytes. The reservation ends when the transfer is finished or
// dropped, so the tests compare the budget with its capacity afterwards.
constexpr std::uint64_t kStreamMiB = 1024 * 1024;
constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

std::string digest_of(const std::vector<std::uint8_t>& bytes) { return base::sha256_hex(bytes); }

// Makes a repeatable pattern in which neighbouring bytes differ. The cast keeps the low eight
// bits: index 1 gives 7 + 31 = 38, and index 9 gives 286, stored as 30.
std::vector<std::uint8_t> bytes_of(std::size_t size, std::uint8_t seed = 7) {
  std::vector<std::uint8_t> out(size);
  for (std::size_t i = 0; i < size; ++i) out[i] = static_cast<std::uint8_t>(seed + i * 31);
  return out;
}

class SidecarByteStreamTest : public testing::Test {
 protected:
  // The default digest has the right length but is not meant to match, which suits tests that end
  // before digests are compared or that read only a range.
  base::Result<SidecarByteStream> open(std::uint64_t total, std::uint64_t offset,
                                       std::uint64_t length,
                                       std::string digest = std::string(64, 'a')) {
    return open_byte_stream(total, offset, length, std::move(digest), budget_);
  }

  // As large as the longest transfer allowed, so a single one of 512 MiB uses it up.
  std::shared_ptr<base::ByteBudget> budget_ = std::make_shared<base::ByteBudget>(512 * kStreamMiB);
};

TEST_F(SidecarByteStreamTest, OpeningChecksTheRangeTheDigestTextAndTheBudgetInThatOrder) {
  struct Case {
    const char* name;
    std::uint64_t total, offset, length;
    std::size_t digest_length;
    std::string_view code;  // empty: opens
  };
  // kMax plus 1 would wrap round to 0 and look like a small range, so overflow has a code of its
  // own and is checked first. The end may equal the total: 40 + 60 = 100 opens and 41 + 60 = 101
  // does not. One byte over 512 MiB is reported as bad metadata, not as an exhausted budget, so
  // the limit is checked before anything is reserved.
  const std::vector<Case> cases{
      {"overflowing range", kMax, kMax, 1, 64, "sidecar_range_invalid"},
      {"overflow before a bad digest", kMax, kMax, 1, 3, "sidecar_range_invalid"},
      {"length 0", 10, 0, 0, 64, "sidecar_bytes_metadata_invalid"},
      {"512 MiB", 512 * kStreamMiB, 0, 512 * kStreamMiB, 64, ""},
      {"512 MiB and one byte", 600 * kStreamMiB, 0, 512 * kStreamMiB + 1, 64,
       "sidecar_bytes_metadata_invalid"},
      {"range up to the total", 100, 40, 60, 64, ""},
      {"range one past the total", 100, 41, 60, 64, "sidecar_bytes_metadata_invalid"},
      {"63-byte digest", 10, 0, 10, 63, "sidecar_bytes_metadata_invalid"},
      {"65-byte digest", 10, 0, 10, 65, "sidecar_bytes_metadata_invalid"},
  };
  for (const auto& c : cases) {
    {
      // The digest is made of the letter z, which is no hex digit; opening looks only at its
      // length. The inner block ends the transfer before the budget is checked again.
      auto opened = open(c.total, c.offset, c.length, std::string(c.digest_length, 'z'));
      if (c.code.empty()) {
        ASSERT_TRUE(opened) << c.name;
        EXPECT_EQ(budget_->available(), budget_->capacity() - c.length) << c.name;
      } else {
        ASSERT_FALSE(opened) << c.name;
        EXPECT_EQ(opened.error().code, c.code) << c.name;
      }
    }
    EXPECT_EQ(budget_->available(), budget_->capacity()) << c.name << ": the budget is back";
  }
}

TEST_F(SidecarByteStreamTest, TwoTransfersOf300MiBDoNotFitOneBudgetUntilTheFirstEnds) {
  auto first = open(300 * kStreamMiB, 0, 300 * kStreamMiB);
  ASSERT_TRUE(first);
  // 300 + 300 = 600 MiB is more than the 512 MiB budget, and the second transfer is refused
  // instead of waiting.
  auto second = open(300 * kStreamMiB, 0, 300 * kStreamMiB);
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error().code, "sidecar_bytes_resource_exhausted");

  // The first fails (nothing arrived); its bytes are back and a new 300 MiB transfer fits.
  auto ended = finish_byte_stream(std::move(*first));
  ASSERT_FALSE(ended);
  EXPECT_EQ(ended.error().code, "sidecar_bytes_incomplete");
  // The opened transfer is a temporary that ends with this statement, so the full 512 MiB are free
  // again for the next one.
  EXPECT_TRUE(open(300 * kStreamMiB, 0, 300 * kStreamMiB));
  {
    auto dropped = open(512 * kStreamMiB, 0, 512 * kStreamMiB);
    ASSERT_TRUE(dropped) << "a dropped transfer gives its bytes back too";
  }
  EXPECT_EQ(budget_->available(), budget_->capacity());
}

TEST_F(SidecarByteStreamTest, PiecesMustFollowEachOtherWithinTheRange) {
  struct Case {
    const char* name;
    std::uint64_t offset;
    std::size_t size;
    bool accepted;
  };
  // After 262,144 bytes at 1,000 of a range [1,000, 1,000,000).
  const std::vector<Case> cases{
      {"next piece of 262,144 bytes", 263144, 262144, true},
      {"piece of 262,145 bytes", 263144, 262145, false},
      {"empty piece", 263144, 0, false},
      {"repeating a byte", 263143, 10, false},
      {"skipping a byte", 263145, 10, false},
      {"reaching one past the end", 263144, 1000000 - 263144 + 1, false},
  };
  for (const auto& c : cases) {
    // The range ends at 1,000 + 999,000 = 1,000,000, well before the total of 2,000,000, so it is
    // the range that limits the pieces. After the first piece the next offset is 1,000 + 262,144 =
    // 263,144.
    auto stream = open(2000000, 1000, 999000);
    ASSERT_TRUE(stream);
    ASSERT_TRUE(append_byte_chunk(*stream, 1000, bytes_of(262144)));
    auto appended = append_byte_chunk(*stream, c.offset, bytes_of(c.size));
    EXPECT_EQ(appended.has_value(), c.accepted) << c.name;
    if (!appended) {
      EXPECT_EQ(appended.error().code, "sidecar_bytes_sequence_invalid") << c.name;
      EXPECT_EQ(stream->next_offset(), 263144u) << c.name << ": the stream is unchanged";
    }
  }
  auto at_the_end = open(100, 0, 100);
  ASSERT_TRUE(at_the_end);
  ASSERT_TRUE(append_byte_chunk(*at_the_end, 0, bytes_of(100)));
  // One byte is within the piece limit, so it is refused only because the range already ended at
  // 100.
  EXPECT_FALSE(append_byte_chunk(*at_the_end, 100, bytes_of(1))) << "a piece after the last";
}

TEST_F(SidecarByteStreamTest, AWholeObjectMustMatchItsLowerCaseDigestAndARangeIsNotChecked) {
  const auto bytes = bytes_of(300000);
  const std::string digest = digest_of(bytes);
  std::string upper = digest;
  std::ranges::transform(upper, upper.begin(), [](unsigned char c) { return std::toupper(c); });

  // Sends the object as two pieces of 262,144 and 37,856 bytes, as one piece could not hold all
  // 300,000.
  auto whole = [&](std::string announced) {
    auto stream = open(bytes.size(), 0, bytes.size(), std::move(announced));
    EXPECT_TRUE(stream);
    EXPECT_TRUE(append_byte_chunk(*stream, 0, std::span{bytes}.first(262144)));
    EXPECT_TRUE(append_byte_chunk(*stream, 262144, std::span{bytes}.subspan(262144)));
    return finish_byte_stream(std::move(*stream));
  };
  auto matched = whole(digest);
  ASSERT_TRUE(matched);
  EXPECT_EQ(*matched, bytes);
  auto shouted = whole(upper);
  ASSERT_FALSE(shouted);
  EXPECT_EQ(shouted.error().code, "sidecar_bytes_digest_mismatch");

  // Ranges that start after 0 or end before the total are returned whatever the digest says.
  for (auto [offset, total] : {std::pair<std::uint64_t, std::uint64_t>{100, 1100},
                               std::pair<std::uint64_t, std::uint64_t>{0, 1001}}) {
    // Each case breaks one condition for a whole object: 100 to 1,100 reaches the total but starts
    // late, and 0 to 1,000 of 1,001 leaves one byte out.
    auto range = open(total, offset, 1000, std::string(64, 'x'));
    ASSERT_TRUE(range);
    ASSERT_TRUE(append_byte_chunk(*range, offset, bytes_of(1000)));
    auto got = finish_byte_stream(std::move(*range));
    ASSERT_TRUE(got) << got.error().code;
    EXPECT_EQ(got->size(), 1000u);
  }

  // The default digest would not match either, so the code shows that completeness is checked
  // before the digest.
  auto short_by_one = open(100, 0, 100);
  ASSERT_TRUE(append_byte_chunk(*short_by_one, 0, bytes_of(99)));
  auto incomplete = finish_byte_stream(std::move(*short_by_one));
  ASSERT_FALSE(incomplete);
  EXPECT_EQ(incomplete.error().code, "sidecar_bytes_incomplete");
  EXPECT_EQ(budget_->available(), budget_->capacity());
}

// A whole object larger than a digest hand-over is hashed on the pool while its pieces arrive;
// a transfer dropped with a hand-over in flight waits for it and gives its budget back.
TEST_F(SidecarByteStreamTest, ALargeObjectIsHashedOnThePoolAsItsPiecesArrive) {
  // Declared before the transfers that use it, so it is destroyed after them and any hashing still
  // running can finish.
  base::WorkerPool pool;
  // 5,243,880 bytes, which makes 20 full pieces and a last one of 1,000.
  const auto bytes = bytes_of(5 * kStreamMiB + 1000);
  // Feeds the first up_to bytes; a smaller value than the full size leaves the transfer
  // unfinished.
  auto fed = [&](std::string announced, std::size_t up_to) {
    auto stream =
        open_byte_stream(bytes.size(), 0, bytes.size(), std::move(announced), budget_, &pool);
    EXPECT_TRUE(stream);
    for (std::size_t at = 0; at < up_to; at += 262144) {
      const auto piece = std::span{bytes}.subspan(at, std::min<std::size_t>(262144, up_to - at));
      EXPECT_TRUE(append_byte_chunk(*stream, at, piece));
    }
    // Moves the transfer out while the pool may still be hashing its bytes, so the hashing must
    // not depend on where the stream object itself lies.
    return std::move(*stream);
  };
  auto matched = finish_byte_stream(fed(digest_of(bytes), bytes.size()));
  ASSERT_TRUE(matched) << matched.error().code;
  EXPECT_EQ(*matched, bytes);
  // All bytes arrive, so only the comparison with the digest computed on the pool can fail.
  auto mismatched = finish_byte_stream(fed(std::string(64, '0'), bytes.size()));
  ASSERT_FALSE(mismatched);
  EXPECT_EQ(mismatched.error().code, "sidecar_bytes_digest_mismatch");
  { auto dropped = fed(digest_of(bytes), 3 * kStreamMiB); }
  EXPECT_EQ(budget_->available(), budget_->capacity());
}

}  // namespace
}  // namespace wendle::editor::sidecar
