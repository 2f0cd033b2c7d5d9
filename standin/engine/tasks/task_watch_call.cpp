#include "standin/engine/tasks/task_watch_call.hpp"

#include <algorithm>
#include <chrono>

#include "kelvor/sidecar/v2/tasks.pb.h"
#include "standin/engine/calls/message_bytes.hpp"
#include "standin/engine/calls/streaming_call.hpp"
#include "standin/engine/protocol/error_status.hpp"

namespace wendle::standin {
namespace {

namespace v2 = kelvor::sidecar::v2;

// How long a stream with nothing more to send stays open at most; a cancel ends it before.
constexpr std::chrono::hours kLongestHold{24};
// How often a waiting stream looks whether its task was cancelled.
constexpr std::chrono::milliseconds kTaskCancelCheck{20};

class TaskWatchCall final : public StreamingCall {
 public:
  TaskWatchCall(CallEnvironment environment, std::string peer, RecordCall record,
                std::shared_ptr<const TaskStore> tasks)
      : StreamingCall(environment, std::move(peer), std::move(record)), tasks_(std::move(tasks)) {
    StartRead(&request_);
  }

 private:
  void answer() override {
    v2::WatchTaskRequest request;
    if (!read_request(request)) return;
    record(&request, request.after_sequence());
    playback_ = tasks_->playback(request.task());
    if (!playback_) {
      Finish(refusal(grpc::StatusCode::NOT_FOUND, "no such task", "editor_task_not_found"));
      return;
    }
    next_ = playback_->first_item_after(request.after_sequence());
    StartSendInitialMetadata();
    write_next();
  }

  // The next step of the history: a write (the next step follows when it is done), a wait on a
  // worker, or the end of the call.
  void write_next() override {
    WatchStep step = playback_->step(next_);
    if (auto* send = std::get_if<WatchSend>(&step)) {
      frame_ = byte_buffer_of(send->event);
      StartWrite(&frame_);
    } else if (const auto* pause = std::get_if<WatchPauseUntil>(&step)) {
      wait_then([this, until = pause->until] {
        if (call_cancelled_before(until)) {
          Finish(grpc::Status(grpc::StatusCode::CANCELLED, "the call was cancelled"));
          return;
        }
        write_next();
      });
    } else if (auto* finish = std::get_if<WatchFinish>(&step)) {
      Finish(std::move(finish->status));
    } else {
      wait_then([this] {
        if (!call_cancelled_before(std::chrono::steady_clock::now() + kLongestHold,
                                   /*wake_on_growth=*/true) &&
            (playback_->cancelled() || playback_->has_item(next_))) {
          write_next();  // the task's cancel event, or the event its work has made since, is next
          return;
        }
        Finish(grpc::Status(grpc::StatusCode::CANCELLED, "the call was cancelled"));
      });
    }
  }

  // Waits on a worker until `until`, or until the task is cancelled (or, with `wake_on_growth`,
  // until its history has an item at the stream's place); true when the call itself was
  // cancelled first. The task is looked at between short waits on the call's.
  bool call_cancelled_before(std::chrono::steady_clock::time_point until,
                             bool wake_on_growth = false) {
    for (;;) {
      if (playback_->cancelled()) return false;
      if (wake_on_growth && playback_->has_item(next_)) return false;
      // Rounded up: a wait cut to whole milliseconds must not end before `until`.
      const auto left =
          std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
      if (left <= std::chrono::milliseconds::zero()) return false;
      if (cancelled_within(std::min(left, kTaskCancelCheck))) return true;
    }
  }

  template <class Wait>
  void wait_then(Wait wait) {
    if (!environment_.pool.submit(std::move(wait))) {
      Finish(grpc::Status(grpc::StatusCode::UNAVAILABLE, "the engine has no thread for the call"));
    }
  }

  std::shared_ptr<const TaskStore> tasks_;
  std::shared_ptr<TaskWatchPlayback> playback_;
  std::size_t next_ = 0;
  grpc::ByteBuffer frame_;
};

}  // namespace

grpc::ServerGenericBidiReactor* new_task_watch_call(CallEnvironment environment, std::string peer,
                                                    RecordCall record,
                                                    std::shared_ptr<const TaskStore> tasks) {
  return new TaskWatchCall(environment, std::move(peer), std::move(record), std::move(tasks));
}

}  // namespace wendle::standin
