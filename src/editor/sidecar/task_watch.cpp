#include "editor/sidecar/task_watch.hpp"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "base/latch.hpp"
#include "editor/calls/in_flight_work.hpp"
#include "editor/calls/stream_calls.hpp"
#include "editor/sidecar/finish_call.hpp"
#include "editor/sidecar/get_task.hpp"
#include "editor/sidecar/prepare_sidecar_call.hpp"
#include "editor/sidecar/sidecar_errors.hpp"
#include "editor/sidecar/task_watch_state.hpp"

namespace wendle::editor::sidecar {
namespace {

namespace v2 = protocol::v2;
using Clock = std::chrono::steady_clock;

// The failure in a row that ends the watch.
constexpr std::uint64_t kFailuresThatEnd = 3;
// The sidecar's reason code when it no longer holds the events after the sequence asked for.
constexpr std::string_view kEventCursorExpired = "event_cursor_expired";

// The error text's first ":"-separated item is the reason code.
bool is_cursor_expired(std::string_view error) {
  return error.substr(0, error.find(':')) == kEventCursorExpired;
}

// One watch between its start and its end. Every pass opens one stream and leaves it for the next
// decision, or ends the watch with an error; only a decision ends it with a result.
class TaskWatch {
 public:
  TaskWatch(const SidecarClient& client, TaskWatchState state, const TaskWatchTimings& timings,
            std::shared_ptr<const base::Latch<>> stop)
      : client_(client), state_(std::move(state)), timings_(timings), stop_(std::move(stop)) {}

  [[nodiscard]] base::Result<base::JsonValue> run() {
    for (;;) {
      // The end of the program moves the instance on before it stops the watch: its client is no
      // longer the current one.
      if (stop_->is_set()) return base::fail(kInstanceChanged);
      if (auto end = state_.decide()) return std::move(*end);
      if (auto passed = follow_one_stream(); !passed) return base::fail(std::move(passed.error()));
    }
  }

 private:
  [[nodiscard]] base::Result<> follow_one_stream() {
    const Clock::time_point window_end = Clock::now() + timings_.window;
    auto call = prepare_sidecar_call(
        client_, v2::WatchTaskRequest{state_.task_ref(), state_.latest().sequence},
        timings_.window);
    if (!call) return base::fail(std::move(call.error()));
    auto stream = calls::watch_task(client_.channel, *call);
    if (!stream) return after_failed_call(stream.error());
    return read(*stream, window_end);
  }

  // Reads until the stream is to be left. The wait gives way to pending text that is due, to the
  // window's end, which the client times itself (the sidecar may keep a quiet stream open), and
  // to a look at the instance every `instance_check`: a sidecar that was replaced may leave its
  // stream open and silent.
  [[nodiscard]] base::Result<> read(calls::ReplyStream<v2::TaskEvent>& stream,
                                    Clock::time_point window_end) {
    for (;;) {
      const std::optional<Clock::time_point> flush_at = state_.flush_due();
      Clock::time_point wake = std::min(
          window_end,
          Clock::now() + std::chrono::duration_cast<Clock::duration>(timings_.instance_check));
      if (flush_at) wake = std::min(wake, *flush_at);
      auto item = stream.next_until(wake);
      if (!item) {
        if (auto current = check_sidecar_instance(client_); !current)
          return base::fail(std::move(current.error()));
        const Clock::time_point now = Clock::now();
        if (flush_at && now >= *flush_at) state_.flush(now);
        if (now >= window_end) return {};
        continue;
      }
      if (!*item) return after_failed_read(item->error());
      std::optional<v2::TaskEvent>& event = **item;
      if (!event) return after_stream_end();
      auto leave = state_.accept(std::move(*event), Clock::now());
      if (!leave) return base::fail(std::move(leave.error()));
      failures_ = 0;
      if (*leave) return {};
    }
  }

  [[nodiscard]] base::Result<> after_failed_call(const calls::CallStatus& status) {
    base::Error error = failed_call_error(client_, status, std::nullopt);
    if (is_cursor_expired(error.code)) return resync();
    if (++failures_ >= kFailuresThatEnd) return base::fail(std::move(error));
    back_off();
    return {};
  }

  [[nodiscard]] base::Result<> after_failed_read(const calls::CallStatus& status) {
    base::Error error = failed_call_error(client_, status, std::nullopt);
    if (is_cursor_expired(error.code)) return resync();
    // The sidecar ended the stream at its deadline: the window's normal end.
    if (status.code == grpc::StatusCode::DEADLINE_EXCEEDED) return {};
    if (++failures_ >= kFailuresThatEnd) return base::fail(std::move(error));
    return {};
  }

  [[nodiscard]] base::Result<> after_stream_end() {
    if (++failures_ >= kFailuresThatEnd) return base::fail(kTaskStreamIncomplete);
    back_off();
    return {};
  }

  // The task's whole snapshot in place of the events the sidecar no longer holds. A failure ends
  // the watch; the count of failures stays as it was. GetTask also refuses a reply that arrives
  // after the client stopped being current, so no snapshot of an old instance goes out.
  [[nodiscard]] base::Result<> resync() {
    auto task = get_task(client_, state_.task_ref(), timings_.get_task_deadline);
    if (!task) return base::fail(std::move(task.error()));
    state_.resync(std::move(*task));
    return {};
  }

  void back_off() {
    (void)stop_->wait_for(std::chrono::duration_cast<Clock::duration>(
        timings_.backoff_step * static_cast<std::int64_t>(failures_)));
  }

  const SidecarClient& client_;
  TaskWatchState state_;
  const TaskWatchTimings& timings_;
  // Set by the end of the program; cuts a back-off short.
  std::shared_ptr<const base::Latch<>> stop_;
  std::uint64_t failures_ = 0;
};

}  // namespace

base::Result<base::JsonValue> watch_task_until_done(const SidecarClient& client,
                                                    v2::TaskSnapshot start,
                                                    bool return_on_conversion,
                                                    const TaskWatchTimings& timings) {
  // Registered among the program's work in flight, so that its end stops the watch between
  // calls too (the calls register themselves); the pool it runs on waits for it at the exit.
  auto stop = std::make_shared<base::Latch<>>();
  auto entry = calls::InFlightEntry::enter(client.in_flight, [stop] { stop->set(); });
  if (!entry) return base::fail(kInstanceChanged);
  auto state = TaskWatchState::start(client, std::move(start), return_on_conversion,
                                     timings.flush_interval, Clock::now());
  if (!state) return base::fail(std::move(state.error()));
  return TaskWatch{client, std::move(*state), timings, std::move(stop)}.run();
}

}  // namespace wendle::editor::sidecar
