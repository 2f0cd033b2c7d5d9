// What the sidecar manager keeps in the program's sidecar state: the running sidecar with its
// client, the instance counter, the calls in flight, the start lock and the per-session tables.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "base/fifo_mutex.hpp"
#include "base/poisonable_mutex.hpp"
#include "editor/calls/in_flight_work.hpp"
#include "editor/sidecar/sidecar_client.hpp"
#include "editor/sidecar/sidecar_process.hpp"

namespace wendle::editor::sidecar {

// The running sidecar and, once connected, its client. Giving the record up stops the child.
struct RunningSidecar {
  SidecarProcess process;
  std::optional<SidecarClient> client;
};

struct FontLifecycle {
  std::map<std::string, std::set<std::string>> font_references;
  std::set<std::string> deferred_font_deletions;
};

// Lock order: `start_lock` before `process_slot`, never the reverse.
struct SidecarManagerState {
  SidecarManagerState() = default;
  SidecarManagerState(const SidecarManagerState&) = delete;
  SidecarManagerState& operator=(const SidecarManagerState&) = delete;

  // Grows by one when a started sidecar is received, when the shutdown begins and when an ended
  // sidecar is removed; a client is current while it equals the client's number.
  InstanceCounter instance_counter = std::make_shared<std::atomic<std::uint64_t>>(0);
  // The calls of every client made from this state and the starts under way; the end of the
  // program cuts them short.
  std::shared_ptr<calls::InFlightWork> in_flight_work = std::make_shared<calls::InFlightWork>();
  // Poisoned: "sidecar_state_poisoned".
  base::PoisonableMutex<std::optional<RunningSidecar>> process_slot;
  // Lets one start run at a time; waiters are served in arrival order.
  base::FifoMutex start_lock;
  // Poisoned: "editor_source_state_poisoned".
  base::PoisonableMutex<std::map<std::string, std::string>> session_sources;
  // Poisoned: "editor_export_state_poisoned".
  base::PoisonableMutex<std::map<std::string, std::string>> session_save_paths;
  // Poisoned: "editor_font_lifecycle_poisoned".
  base::PoisonableMutex<FontLifecycle> font_lifecycle;
};

}  // namespace wendle::editor::sidecar
