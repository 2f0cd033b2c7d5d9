/*
 * Keeps a running copy of one task by applying numbered events to a start snapshot, and turns that
 * copy into delta events and a final verdict. An event passes through accept, which checks it, has
 * apply merge it, and then either sends a delta or leaves the text pending. The owner asks decide
 * before opening each stream, and flush_due and flush while a stream is quiet. Sending a delta or
 * a snapshot moves the base sequence that the next delta builds on.
 */
#include "editor/sidecar/task_watch_state.hpp"

#include <type_traits>
#include <utility>
#include <variant>

#include "editor/calls/status_error_code.hpp"
#include "editor/codec/bridge_json.hpp"
#include "editor/sidecar/sidecar_errors.hpp"
#include "editor/sidecar/task_events.hpp"

namespace wendle::editor::sidecar {
namespace {

namespace v2 = protocol::v2;

bool is_final_state(std::int32_t state) {
  return state == v2::TASK_COMPLETED || state == v2::TASK_FAILED || state == v2::TASK_CANCELLED;
}

// Holds for the unspecified state too, so decide lets such a task run on; only numbers outside the
// enum's two ends are refused.
bool is_known_state(std::int32_t state) {
  return state >= v2::TASK_STATE_UNSPECIFIED && state <= v2::TASK_CANCELLED;
}

// Both absent, or both present and naming the same session and revision.
bool same_snapshot_ref(const std::optional<v2::SnapshotRef>& a,
                       const std::optional<v2::SnapshotRef>& b) {
  if (!a || !b) return !a && !b;
  return a->session_id == b->session_id && a->artifact_revision_id == b->artifact_revision_id;
}

}  // namespace

base::Result<TaskWatchState> TaskWatchState::start(const SidecarClient& client,
                                                   v2::TaskSnapshot task, bool return_on_conversion,
                                                   Clock::duration flush_interval,
                                                   Clock::time_point now) {
  // Must come before the construction, which reads the session id through this reference.
  if (!task.snapshot) return base::fail(kTaskIdentityInvalid);
  TaskWatchState state{client, std::move(task), return_on_conversion, flush_interval, now};
  if (auto current = check_sidecar_instance(client); !current) return base::fail(current.error());
  send_task_snapshot_event(client, state.latest_);
  return state;
}

// The later members read latest_ rather than the parameter, which has been moved from by then;
// this relies on latest_ being declared before them.
TaskWatchState::TaskWatchState(const SidecarClient& client, v2::TaskSnapshot task,
                               bool return_on_conversion, Clock::duration flush_interval,
                               Clock::time_point now)
    : client_(&client),
      latest_(std::move(task)),
      task_ref_{latest_.snapshot->session_id, latest_.task_id},
      return_on_conversion_(return_on_conversion),
      flush_interval_(flush_interval),
      flush_at_(now + flush_interval),
      delta_base_sequence_(latest_.sequence) {}

std::optional<base::Result<base::JsonValue>> TaskWatchState::decide() const {
  if (auto current = check_sidecar_instance(*client_); !current) return base::fail(current.error());
  // Start and resync take a snapshot without comparing its instance id, so a foreign one is caught
  // here, before any result is read from it.
  if (latest_.instance_id != client_->instance_id) return base::fail(kTaskIdentityInvalid);
  // The conversion router answers as soon as the conversion shows, even from a failed task.
  if (return_on_conversion_ && latest_.conversion)
    return codec::bridge_to_json(*latest_.conversion);
  if (!is_known_state(latest_.state)) return base::fail(kTaskStateInvalid);
  if (latest_.state == v2::TASK_FAILED || latest_.state == v2::TASK_CANCELLED) {
    if (latest_.error) {
      if (auto text = calls::format_error_detail(*latest_.error)) return base::fail(*text);
    }
    return base::fail(kTaskCancelled);
  }
  if (latest_.state == v2::TASK_COMPLETED) return result();
  return std::nullopt;
}

base::Result<base::JsonValue> TaskWatchState::result() const {
  if (latest_.agent_result) return codec::bridge_to_json(*latest_.agent_result);
  if (latest_.watermark_analysis) return codec::bridge_to_json(*latest_.watermark_analysis);
  if (latest_.watermark_similar) return codec::bridge_to_json(*latest_.watermark_similar);
  if (latest_.conversion) return codec::bridge_to_json(*latest_.conversion);
  return base::fail(kTaskResultMissing);
}

// With sequence 7 held, only 8 is taken: a repeated 7 or a skip to 9 ends the watch.
base::Result<bool> TaskWatchState::accept(v2::TaskEvent event, Clock::time_point now) {
  if (auto current = check_sidecar_instance(*client_); !current) return base::fail(current.error());
  if (event.instance_id != client_->instance_id || event.task_id != task_ref_.task_id ||
      !same_snapshot_ref(event.snapshot, latest_.snapshot) ||
      event.sequence != latest_.sequence + 1)
    return base::fail(kTaskSequenceInvalid);
  // Moves ahead of delta_base_sequence_ while text is held back. If 8 and 9 are small text deltas
  // after a base of 7 and 10 is progress, one delta event covers 8 to 10.
  latest_.sequence = event.sequence;
  // A payload kind this schema does not know arrives as none, too.
  if (event.payload.index() == 0) return base::fail(kTaskEventInvalid);
  const bool text_delta = event.payload.index() == v2::TaskEvent::Payload::text_delta;
  if (auto applied = apply(std::move(event.payload)); !applied) return base::fail(applied.error());
  if (!text_delta || pending_text_.size() >= kPendingTextFlushBytes) send_delta(now);
  // Evaluated after the send, so the front end has the last change before the stream is left.
  return (return_on_conversion_ && latest_.conversion) || is_final_state(latest_.state);
}

base::Result<> TaskWatchState::apply(v2::TaskEvent::Payload payload) {
  return std::visit(
      [this](auto&& value) -> base::Result<> {
        using T = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<T, v2::TaskStatus>) {
          latest_.state = value.state;
          // Replaced even when the new status has no error, which clears an earlier one.
          latest_.error = std::move(value.error);
        } else if constexpr (std::is_same_v<T, v2::TaskProgress>) {
          latest_.progress = std::move(value);
        } else if constexpr (std::is_same_v<T, v2::TextDelta>) {
          // Checked before either string grows: with 2,097,150 bytes held, two more fit and three
          // fail.
          if (latest_.text.size() + value.text.size() > kTaskTextLimit)
            return base::fail(kTaskResourceExhausted);
          latest_.text += value.text;
          pending_text_ += value.text;
        } else if constexpr (std::is_same_v<T, v2::OutputReference>) {
          // Outputs accumulate, while the other non-text payloads replace the value held before.
          latest_.outputs.push_back(std::move(value));
        } else if constexpr (std::is_same_v<T, v2::DtoEditorAgentChatResultWordTask>) {
          latest_.conversion = std::move(value);
        } else if constexpr (std::is_same_v<T, v2::DtoWatermarkAnalysis>) {
          latest_.watermark_analysis = std::move(value);
        } else if constexpr (std::is_same_v<T, v2::DtoWatermarkSimilar>) {
          latest_.watermark_similar = std::move(value);
        } else if constexpr (std::is_same_v<T, v2::EditorAgentChatResultChoice>) {
          latest_.agent_result = std::move(value);
        }
        return {};
      },
      static_cast<v2::TaskEvent::Payload::Variant&&>(payload));
}

std::optional<TaskWatchState::Clock::time_point> TaskWatchState::flush_due() const {
  if (pending_text_.empty()) return std::nullopt;
  // Counted from the last delta event, not from the text's arrival. At a 100 ms interval, text
  // arriving 40 ms after it waits 60 ms; text arriving after 500 ms is due at once.
  return flush_at_;
}

void TaskWatchState::flush(Clock::time_point now) { send_delta(now); }

// Also runs with no pending text, when an event changed something else.
void TaskWatchState::send_delta(Clock::time_point now) {
  send_task_delta_event(*client_, latest_, delta_base_sequence_, pending_text_);
  delta_base_sequence_ = latest_.sequence;
  pending_text_.clear();
  flush_at_ = now + flush_interval_;
}

void TaskWatchState::resync(v2::TaskSnapshot task) {
  latest_ = std::move(task);
  // Left in place, this text would go out in a later delta on top of the snapshot.
  pending_text_.clear();
  delta_base_sequence_ = latest_.sequence;
  send_task_snapshot_event(*client_, latest_);
}

}  // namespace wendle::editor::sidecar
