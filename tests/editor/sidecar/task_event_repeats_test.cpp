// The front end's task-event sink takes each (task, sequence) of a snapshot or delta once.
#include "editor/sidecar/task_event_repeats.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/editor/captured_task_events.hpp"

namespace wendle::editor::sidecar::task_event_repeats_test {
namespace {

base::JsonValue payload(std::string kind, std::string task, std::uint64_t sequence) {
  base::JsonValue out = base::JsonValue::object();
  out["kind"] = std::move(kind);
  out["taskId"] = std::move(task);
  out["sequence"] = sequence;
  return out;
}

TEST(TaskEventRepeats, AnExactRepeatOfASnapshotOrDeltaIsDroppedAndNothingElse) {
  test_support::CapturedTaskEvents captured;
  const TaskEventSink sink = without_repeated_task_events(captured.sink());
  // Eight events go in and six come out. The third and fourth repeat the first two and are
  // dropped, so the delta of task-2 moves up to index 2: it has a sequence already seen, but for
  // another task. Both equal watch errors pass, at indexes 4 and 5.
  const base::JsonValue sent[] = {
      payload("snapshot", "task-1", 0),    payload("delta", "task-1", 1),
      payload("snapshot", "task-1", 0),  // the background watch starts again
      payload("delta", "task-1", 1),       payload("delta", "task-2", 1),
      payload("delta", "task-1", 2),       payload("watch-error", "task-1", 0),
      payload("watch-error", "task-1", 0),
  };
  for (const auto& event : sent) (*sink)(event);
  const auto delivered = captured.events();
  ASSERT_EQ(delivered.size(), 6u);
  EXPECT_EQ(delivered[2], payload("delta", "task-2", 1));
  EXPECT_EQ(delivered[4], payload("watch-error", "task-1", 0));
  EXPECT_EQ(delivered[5], payload("watch-error", "task-1", 0));
}

// Null must not be wrapped into a sink, or a caller that tests for "no sink" would find one.
TEST(TaskEventRepeats, NoSinkStaysNoSink) {
  EXPECT_EQ(without_repeated_task_events(nullptr), nullptr);
}

}  // namespace
}  // namespace wendle::editor::sidecar::task_event_repeats_test
