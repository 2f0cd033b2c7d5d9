/*
 * Anchors the hasher to fixed digests through one-shot calls, then uses those one-shot calls as
 * the reference for the incremental object. The hex text form is checked on its own at the end.
 */
#include "base/sha256.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/hex.hpp"

namespace wendle::base {
namespace {

TEST(Sha256, KnownVectors) {
  EXPECT_EQ(sha256_hex(std::string_view{}),
            "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(sha256_hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
}

TEST(Sha256, ByteSpanAndTextGiveTheSameDigest) {
  const std::vector<std::uint8_t> bytes{'a', 'b', 'c'};
  EXPECT_EQ(sha256_hex(bytes), sha256_hex("abc"));
}

TEST(Sha256, IncrementalEqualsOneShotForAnySplit) {
  std::string data;
  // 37 is odd, so the values run through all 256 bytes before repeating, zero and bytes above 0x7f
  // among them.
  for (int i = 0; i < 1000; ++i) data += static_cast<char>(i * 37 % 256);
  const std::string whole = sha256_hex(data);

  // Splits around the 64-byte block size, including empty pieces.
  for (std::size_t piece : {1u, 3u, 63u, 64u, 65u, 999u, 1000u}) {
    Sha256 hasher;
    hasher.update(std::string_view{});
    for (std::size_t at = 0; at < data.size(); at += piece) {
      // substr shortens the last piece: with pieces of 64, fifteen full blocks are followed by 40
      // bytes.
      hasher.update(std::string_view(data).substr(at, piece));
    }
    EXPECT_EQ(hasher.finish(), whole) << "piece size " << piece;
  }
}

TEST(Sha256, FinishStartsAFreshInput) {
  Sha256 hasher;
  hasher.update("ab");
  hasher.update("c");
  EXPECT_EQ(hasher.finish(), sha256_hex("abc"));
  // Nothing was added since the last finish, so the digest of empty input shows that no state was
  // carried over.
  EXPECT_EQ(hasher.finish(), sha256_hex(""));
  hasher.update("abc");
  EXPECT_EQ(hasher.finish(), sha256_hex("abc"));
}

TEST(Hex, LowerCaseTwoDigitsPerByte) {
  const std::vector<std::uint8_t> bytes{0x00, 0x0f, 0xa0, 0xff};
  // 0x0f must keep its leading zero, or the text would no longer split into bytes.
  EXPECT_EQ(to_hex(bytes), "000fa0ff");
  EXPECT_EQ(to_hex(std::string_view{}), "");
}

}  // namespace
}  // namespace wendle::base
