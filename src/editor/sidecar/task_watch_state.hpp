// What one task watch knows of its task, without any call: the running copy of the task's snapshot
// rebuilt from its numbered events, the text that no event has carried to the front end yet, and
// the decision whether the task has ended and with what. The watch loop (task_watch.hpp) feeds it
// with what the streams and GetTask give and asks it when to stop; the "sidecar-task" events
// (task_events.hpp) leave from here, in the order they are produced.
//
// Text deltas are coalesced: while text streams in, the front end gets at most one delta event per
// flush interval unless kPendingTextFlushBytes gather first; every other event goes out at once,
// with whatever text was pending.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "base/json_value.hpp"
#include "base/result.hpp"
#include "editor/sidecar/sidecar_client.hpp"
#include "protocol/messages/all.hpp"

namespace wendle::editor::sidecar {

// The task's text may grow to this many bytes; one more fails the watch.
inline constexpr std::size_t kTaskTextLimit = 2'097'152;
// Pending text of at least this many bytes goes out with the text delta that made it so.
inline constexpr std::size_t kPendingTextFlushBytes = 4096;

// One watch's own; one thread at a time. Borrows the client, which must outlive it.
class TaskWatchState {
 public:
  using Clock = std::chrono::steady_clock;

  // Takes the start snapshot and sends it as the first event. "sidecar_task_identity_invalid"
  // (nothing sent) without a snapshot reference; "sidecar_instance_changed" (nothing sent) when
  // the client is no longer current. The first text is flushed no earlier than `now` plus
  // `flush_interval`.
  [[nodiscard]] static base::Result<TaskWatchState> start(const SidecarClient& client,
                                                          protocol::v2::TaskSnapshot task,
                                                          bool return_on_conversion,
                                                          Clock::duration flush_interval,
                                                          Clock::time_point now);

  [[nodiscard]] const protocol::v2::TaskSnapshot& latest() const { return latest_; }
  // The task as the sidecar names it: the start's session and task id, fixed for the watch.
  [[nodiscard]] const protocol::v2::TaskRef& task_ref() const { return task_ref_; }

  // None while the task runs (the watch reads on); otherwise how the watch ends: the client no
  // longer current, a snapshot of another sidecar instance, with `return_on_conversion` the
  // conversion's JSON (whatever the state), an invalid state, a failed or cancelled task's error,
  // or a completed task's result (agent result, watermark analysis, similar watermarks,
  // conversion, the first present) as JSON.
  [[nodiscard]] std::optional<base::Result<base::JsonValue>> decide() const;

  // Takes one event of the stream, which must name this instance, task and snapshot reference and
  // the next sequence, carry a payload, and keep the text within its limit; sends a delta event
  // unless it is a text delta that leaves less than kPendingTextFlushBytes pending. True when the
  // stream is to be left: the task reached a final state, or with `return_on_conversion` carries a
  // conversion. A state number outside the enum reads on; the next decision reports it.
  [[nodiscard]] base::Result<bool> accept(protocol::v2::TaskEvent event, Clock::time_point now);

  // When pending text is due to go out unless an event comes first; none while none is pending.
  [[nodiscard]] std::optional<Clock::time_point> flush_due() const;
  // Sends the pending text as a delta event.
  void flush(Clock::time_point now);

  // Starts over from a snapshot fetched whole (the sidecar no longer holds the events after the
  // watch's sequence): pending text is dropped unsent, and the snapshot goes out as an event.
  void resync(protocol::v2::TaskSnapshot task);

 private:
  TaskWatchState(const SidecarClient& client, protocol::v2::TaskSnapshot task,
                 bool return_on_conversion, Clock::duration flush_interval, Clock::time_point now);

  [[nodiscard]] base::Result<> apply(protocol::v2::TaskEvent::Payload payload);
  void send_delta(Clock::time_point now);
  [[nodiscard]] base::Result<base::JsonValue> result() const;

  const SidecarClient* client_;
  protocol::v2::TaskSnapshot latest_;
  protocol::v2::TaskRef task_ref_;
  bool return_on_conversion_;
  Clock::duration flush_interval_;
  // Text of accepted deltas that no delta event has carried yet; emptied, not freed.
  std::string pending_text_;
  Clock::time_point flush_at_;
  // The sequence of the last event sent, which the next delta names as "afterSequence".
  std::uint64_t delta_base_sequence_;
};

}  // namespace wendle::editor::sidecar
