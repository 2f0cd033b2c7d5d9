// Pieces gathered and written on the pool in order, one hand-over at a time, with the digest of
// all of them, and a failed write reported at the next hand-over.
#include "editor/sidecar/background_file_writer.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "base/sha256.hpp"
#include "platform/unique_fd.hpp"
#include "tests/support/child_processes.hpp"

namespace wendle::editor::sidecar {
namespace {

TEST(BackgroundFileWriter, WritesEveryPieceInOrder) {
  test::TempDir dir;
  const auto path = dir.path() / "out.bin";
  base::WorkerPool pool;
  std::string expected;
  {
    platform::UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    ASSERT_TRUE(fd);
    BackgroundFileWriter writer{fd.get(), &pool};
    // Enough pieces to pass several writeback steps.
    for (int i = 0; i < 40; ++i) {
      std::vector<std::uint8_t> piece(262144, static_cast<std::uint8_t>(i));
      expected.append(piece.begin(), piece.end());
      ASSERT_TRUE(writer.write(calls::PieceBytes{std::move(piece)}));
    }
    auto finished = writer.finish();
    ASSERT_TRUE(finished.written);
    EXPECT_EQ(finished.sha256, base::sha256_hex(expected));
  }
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(in), {}) == expected);
}

TEST(BackgroundFileWriter, AFailedWriteIsReportedAtTheNextHandOverAndAtTheEnd) {
  base::WorkerPool pool;
  platform::UniqueFd read_only(::open("/dev/null", O_RDONLY | O_CLOEXEC));
  ASSERT_TRUE(read_only);
  BackgroundFileWriter writer{read_only.get(), &pool};
  const std::vector<std::uint8_t> hand_over(kHandOverBytes, 7);
  EXPECT_TRUE(writer.write(calls::PieceBytes{{1, 2, 3}})) << "a small piece is only gathered";
  EXPECT_TRUE(writer.write(calls::PieceBytes{hand_over}))
      << "the first hand-over is only handed over";
  EXPECT_FALSE(writer.write(calls::PieceBytes{hand_over}));
  auto finished = writer.finish();
  EXPECT_FALSE(finished.written);
  // Every piece given counts in the digest, also those that were never written.
  std::string all{1, 2, 3};
  for (int i = 0; i < 2; ++i) all.append(hand_over.begin(), hand_over.end());
  EXPECT_EQ(finished.sha256, base::sha256_hex(all));
}

}  // namespace
}  // namespace wendle::editor::sidecar
