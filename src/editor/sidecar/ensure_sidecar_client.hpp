// The entry point of every sidecar-bound operation: the client of the current sidecar, started
// and connected on first need.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

#include "base/result.hpp"
#include "base/worker_pool.hpp"
#include "editor/sidecar/sidecar_client.hpp"
#include "editor/sidecar/sidecar_manager_state.hpp"
#include "editor/sidecar/spawn_sidecar_process.hpp"

namespace wendle::editor::sidecar {

using PathSource = std::function<base::Result<std::filesystem::path>()>;

// What a start needs from the rest of the program.
struct SidecarStartSetup {
  PathSource locate_binary;  // locate_sidecar_binary
  PathSource font_dir;       // editor_font_library_dir
  PathSource image_dir;      // editor_image_library_dir
  SidecarStartOptions start_options;
  // The shell's "sidecar-task" emitter, handed to every client.
  TaskEventSink task_event_sink;
  // The program's shutting-down flag.
  std::function<bool()> shutting_down;
  // Stops discarded children without making the caller wait, and becomes every client's
  // background_pool. Must outlive the clients.
  base::WorkerPool* blocking_pool = nullptr;
  // Told, after the fact, that a sidecar whose child had exited was removed (by a start or by a
  // client whose call found it gone), so that the front end learns its sessions are gone. May be
  // empty.
  std::function<void()> exited_sidecar_removed;
  std::chrono::milliseconds connect_timeout{2000};
  std::chrono::milliseconds identity_deadline{3000};
};

// A copy of the stored client, or, when there is none, starts the sidecar, connects to it, checks
// its identity and stores it. A stored sidecar whose child has exited is removed first
// (forget_exited_sidecar), so its client is never handed out again. Concurrent first callers
// share one start (they wait in order for the start lock and take the stored client). Every
// failure after the child started stops it, and the slot stays as it was. Errors are the start's
// own codes or "sidecar_closed", "sidecar_state_poisoned", "sidecar_start_failed",
// "sidecar_handshake_invalid", "sidecar_host_invalid", "sidecar_unavailable",
// "sidecar_secret_invalid", "sidecar_identity_invalid", "sidecar_instance_changed", the call
// failure codes of the identity call and "sidecar_health_identity_mismatch". Blocks (for a start up
// to the handshake time-out and the connection); worker threads only.
[[nodiscard]] base::Result<SidecarClient> ensure_sidecar_client(SidecarManagerState& state,
                                                                const SidecarStartSetup& setup);

// When the stored sidecar's child has exited (or cannot be asked), and with `instance_id` only
// when it is that instance, removes its record and moves the instance counter on, so that every
// copy of its client refuses further calls: the port it listened on is free, and whatever binds it
// next must not receive the secret. True when a record was removed. Never waits for a running
// child. Any thread that does not hold the slot lock; the clients made by ensure_sidecar_client
// call it after a call failed UNAVAILABLE, and so `state` must outlive them.
[[nodiscard]] base::Result<bool> remove_exited_sidecar(
    SidecarManagerState& state, std::optional<std::string_view> instance_id = std::nullopt);

// remove_exited_sidecar without an instance, its outcome dropped.
void forget_exited_sidecar(SidecarManagerState& state);

}  // namespace wendle::editor::sidecar
