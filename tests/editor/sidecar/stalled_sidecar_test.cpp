// A sidecar that answers with the response head and then stalls, met by many reads at once, as
// the front end's page reads meet it: every read ends at its deadline plus the call layer's grace,
// and the pool they run on holds no more threads than its limit while the others wait their turn.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "base/latch.hpp"
#include "base/worker_pool.hpp"
#include "editor/sidecar/artifact_range_read.hpp"
#include "tests/editor/connected_sidecar_fixture.hpp"

namespace wendle::editor::sidecar {
namespace {

using namespace std::chrono_literals;
using test_support::ConnectedSidecarTest;
namespace v2 = protocol::v2;

TEST_F(ConnectedSidecarTest, ManyReadsOfAStalledSidecarEndInTurnOnABoundedPool) {
  connect(
      R"("/kelvor.sidecar.v2.ArtifactService/ReadArtifact": [{"stream": {"stallAfterHead": true}}])");
  const v2::SessionSummary session = open_session();
  constexpr std::size_t kPlaces = 8;
  constexpr std::size_t kReads = 32;
  constexpr auto kDeadline = 200ms;

  std::mutex mutex;
  std::vector<std::string> answers;
  base::Latch<> all_answered;
  std::atomic<std::size_t> most_threads{0};
  // Last, so that its threads are joined before what the jobs touch goes away.
  base::WorkerPool pool({.core_threads = 1, .idle_timeout = 1s, .max_outside_jobs = kPlaces});
  const auto started = std::chrono::steady_clock::now();
  for (std::size_t i = 0; i < kReads; ++i) {
    ASSERT_TRUE(pool.submit([&] {
      std::size_t now = pool.thread_count();
      std::size_t most = most_threads.load();
      while (now > most && !most_threads.compare_exchange_weak(most, now)) {
      }
      v2::ReadArtifactRequest request;
      request.snapshot = v2::SnapshotRef{session.session_id, session.artifact_revision_id};
      request.offset = 0;
      request.length = 10;
      auto bytes = read_artifact_for_route(*client_, std::move(request), kDeadline);
      std::lock_guard lock{mutex};
      answers.push_back(bytes ? "bytes" : bytes.error().code);
      if (answers.size() == kReads) all_answered.set();
    }));
  }
  // Four turns of eight reads, each ending at 1.2 s.
  ASSERT_TRUE(all_answered.wait_for(20s));
  const auto took = std::chrono::steady_clock::now() - started;
  EXPECT_EQ(answers, std::vector<std::string>(kReads, "sidecar_subscription_cancelled"));
  EXPECT_LE(most_threads.load(), kPlaces);
  EXPECT_GE(took, 4 * (kDeadline + calls::kCallDeadlineGrace));
  EXPECT_EQ(calls_of("/kelvor.sidecar.v2.ArtifactService/ReadArtifact"), kReads);
}

}  // namespace
}  // namespace wendle::editor::sidecar
