// The connected client of one sidecar instance, and the caches its copies share.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <shared_mutex>
#include <string>

#include "base/byte_budget.hpp"
#include "base/json_value.hpp"
#include "base/result.hpp"
#include "editor/calls/in_flight_work.hpp"
#include "editor/calls/sidecar_channel.hpp"
#include "editor/sidecar/preview_candidate_cache.hpp"
#include "editor/sidecar/sidecar_handshake.hpp"
#include "protocol/messages/all.hpp"

namespace wendle::base {
class WorkerPool;
}  // namespace wendle::base

namespace wendle::editor::sidecar {

// The program's instance counter; every client made from the state holds the same one.
using InstanceCounter = std::shared_ptr<std::atomic<std::uint64_t>>;

// The last accepted state of each session, by session id (compared byte for byte).
struct SessionRevisionCache {
  std::shared_mutex lock;
  std::map<std::string, protocol::v2::SessionSummary> sessions;
};

// Receives the "sidecar-task" payloads of the task watch; never reports a failure.
using TaskEventSink = std::shared_ptr<const std::function<void(const base::JsonValue&)>>;

// Every transfer of one client together holds at most this many bytes in memory.
inline constexpr std::uint64_t kClientByteBudget = 536'870'912;

// Copies share the channel, the counter, both caches, the byte budget, the sink and the calls in
// flight; they copy the two identity texts, the metadata values, the number and the handshake.
// Read-only once built; any thread.
struct SidecarClient {
  calls::ChannelHandle channel;
  std::string instance_id;
  // "Bearer " and the secret. Never log it or put it in an error text.
  std::string authorization_value;
  std::string instance_value;
  InstanceCounter instance_counter;
  std::uint64_t instance_number = 0;
  std::shared_ptr<SessionRevisionCache> session_cache;
  std::shared_ptr<PreviewCandidateCache> preview_cache;
  std::shared_ptr<base::ByteBudget> byte_budget;
  TaskEventSink task_event_sink;
  SidecarHandshake handshake;
  // The program's calls and starts under way, which its end cuts short; every call registers.
  std::shared_ptr<calls::InFlightWork> in_flight;
  // Looks whether this client's sidecar has exited and, when it has, removes it, so that no
  // further call goes to its port (another process may have taken it). Asked before every call;
  // none for a client that is not kept by a manager.
  std::function<void()> check_sidecar_alive;
  // Told when a call failed UNAVAILABLE: as check_sidecar_alive, and when the child still runs,
  // it is looked at again as soon as it ends (within a few seconds, without the caller waiting):
  // a killed child's connections close a moment before it can be reaped, and nothing else may
  // ask again soon. None for a client that is not kept by a manager.
  std::function<void()> sidecar_connection_failed;
  // Where the client's detached work runs (the watch that follows a Word conversion after its
  // route has answered); the pool outlives every client. None: no such work is started.
  base::WorkerPool* background_pool = nullptr;
};

// Whether the client still belongs to the current sidecar: one atomic load, no lock; on a
// change the failure "sidecar_instance_changed".
[[nodiscard]] base::Result<> check_sidecar_instance(const SidecarClient& client);

// The check made before a call goes out: the instance check, and for a current client kept by a
// manager, whether its sidecar's child still runs. A child that has exited is removed first, which
// makes the client stale, so the call never reconnects to the port the child left:
// "sidecar_instance_changed". Takes the manager's slot lock briefly; any thread that does not
// hold it.
[[nodiscard]] base::Result<> check_sidecar_before_call(const SidecarClient& client);

// A metadata value may hold no byte below 32 but the tab, and no 127.
[[nodiscard]] bool is_valid_metadata_value(std::string_view value);

}  // namespace wendle::editor::sidecar
