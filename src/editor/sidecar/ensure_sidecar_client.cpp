#include "editor/sidecar/ensure_sidecar_client.hpp"

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "editor/sidecar/check_sidecar_identity.hpp"
#include "editor/sidecar/sidecar_errors.hpp"

namespace wendle::editor::sidecar {
namespace {

// Stops a discarded child on the blocking pool; nobody waits for it. When the pool cannot take
// the job the child is stopped here, so that no sidecar is left running without an owner.
void give_up_in_background(base::WorkerPool* pool, SidecarProcess process) {
  auto holder = std::make_shared<std::optional<SidecarProcess>>(std::move(process));
  if (pool != nullptr && pool->submit([holder] { holder->reset(); })) return;
  holder->reset();
}

// Whether the child of a stored record is still running; a child that cannot be asked counts as
// gone, since its port can no longer be trusted to be its own.
bool child_running(RunningSidecar& record) {
  auto exited = record.process.child().try_wait();
  return exited && !*exited;
}

// Under the slot lock: when the stored record's child has exited (and, with `instance_id`, it is
// that instance), takes it out into `ended`, which the caller drops after the lock is released,
// and moves the counter on.
bool take_out_exited(SidecarManagerState& state, std::optional<RunningSidecar>& slot,
                     std::optional<RunningSidecar>& ended,
                     std::optional<std::string_view> instance_id) {
  if (!slot.has_value() || child_running(*slot)) return false;
  if (instance_id && slot->process.handshake().instance_id != *instance_id) return false;
  state.instance_counter->fetch_add(1, std::memory_order_acq_rel);
  ended = std::move(slot);
  slot.reset();
  return true;
}

// How long a child whose connection failed is given to end before it counts as still running.
constexpr std::chrono::seconds kEndingWait{3};

// The end descriptor of the stored child of `instance_id` while it runs; an invalid one otherwise.
platform::UniqueFd running_child_end(SidecarManagerState& state, std::string_view instance_id) {
  auto [slot, poisoned] = state.process_slot.lock();
  if (poisoned || !slot->has_value() || (*slot)->process.handshake().instance_id != instance_id ||
      !child_running(**slot))
    return {};
  return (*slot)->process.child().end_descriptor();
}

// Removes the stored record when its child has exited (and, with `instance_id`, it is that
// instance's); `removed_hook` hears of a removal.
void remove_exited_and_tell(SidecarManagerState& state, const std::function<void()>& removed_hook,
                            std::optional<std::string_view> instance_id = std::nullopt) {
  auto removed = remove_exited_sidecar(state, instance_id);
  if (removed && *removed && removed_hook) removed_hook();
}

// After a call of `instance_id` failed UNAVAILABLE: removes its record when its child has exited;
// when the child still runs, a job on `pool` waits for its end (at most kEndingWait) and removes
// it then. `removed_hook` hears of a removal. A child that answered UNAVAILABLE and lives on stays.
void remove_once_ended(SidecarManagerState& state, const std::function<void()>& removed_hook,
                       base::WorkerPool* pool, const std::string& instance_id) {
  auto remove = [&state, removed_hook, instance_id] {
    remove_exited_and_tell(state, removed_hook, instance_id);
  };
  auto end = std::make_shared<platform::UniqueFd>(running_child_end(state, instance_id));
  const bool waits = end->valid() && pool != nullptr && pool->submit([end, remove] {
    platform::sleep_until_process_end(*end, platform::ChildProcess::Clock::now() + kEndingWait);
    remove();
  });
  if (!waits) remove();
}

// The stored client, when there is one whose child still runs; a record whose child has exited
// is removed first, and the setup hears of it.
[[nodiscard]] base::Result<std::optional<SidecarClient>> live_stored_client(
    SidecarManagerState& state, const SidecarStartSetup& setup) {
  std::optional<RunningSidecar> ended;
  std::optional<SidecarClient> client;
  bool removed = false;
  {
    auto [slot, poisoned] = state.process_slot.lock();
    if (poisoned) return base::fail(kStatePoisoned);
    removed = take_out_exited(state, *slot, ended, std::nullopt);
    if (slot->has_value()) client = (*slot)->client;
  }
  ended.reset();
  if (removed && setup.exited_sidecar_removed) setup.exited_sidecar_removed();
  return client;
}

// The sessions of every earlier sidecar ended with it, and a new engine may number its own sessions
// as the old one did: what the tables keep of the old sessions (the files they came from, the files
// they save to, the fonts they use) must not be taken for the new sessions of the same ids. A
// table that cannot be locked keeps its entries; its users refuse it as poisoned anyway.
void forget_earlier_sessions(SidecarManagerState& state) {
  for (auto* table : {&state.session_sources, &state.session_save_paths}) {
    auto [paths, poisoned] = table->lock();
    if (!poisoned) paths->clear();
  }
  auto [lifecycle, poisoned] = state.font_lifecycle.lock();
  if (!poisoned) lifecycle->font_references.clear();
}

[[nodiscard]] base::Result<SidecarClient> connect(const SidecarProcess& process,
                                                  std::uint64_t instance_number,
                                                  SidecarManagerState& state,
                                                  const SidecarStartSetup& setup) {
  const SidecarHandshake& handshake = process.handshake();
  if (handshake.port == 0 || process.secret().size() < 32 || handshake.instance_id.empty())
    return base::fail(kHandshakeInvalid);
  auto channel = calls::make_sidecar_channel(handshake.port);
  if (!channel) return base::fail(kHostInvalid);
  if (!calls::connect_sidecar_channel(channel, setup.connect_timeout))
    return base::fail(kUnavailable);
  std::string authorization = "Bearer " + process.secret();
  if (!is_valid_metadata_value(authorization)) return base::fail(kSecretInvalid);
  if (!is_valid_metadata_value(handshake.instance_id)) return base::fail(kIdentityInvalid);
  return SidecarClient{std::move(channel),
                       handshake.instance_id,
                       std::move(authorization),
                       handshake.instance_id,
                       state.instance_counter,
                       instance_number,
                       std::make_shared<SessionRevisionCache>(),
                       std::make_shared<PreviewCandidateCache>(),
                       std::make_shared<base::ByteBudget>(kClientByteBudget),
                       setup.task_event_sink,
                       handshake,
                       state.in_flight_work,
                       [&state, removed_hook = setup.exited_sidecar_removed] {
                         remove_exited_and_tell(state, removed_hook);
                       },
                       [&state, removed_hook = setup.exited_sidecar_removed,
                        pool = setup.blocking_pool, instance_id = handshake.instance_id] {
                         remove_once_ended(state, removed_hook, pool, instance_id);
                       },
                       setup.blocking_pool};
}

[[nodiscard]] base::Result<SidecarClient> start_and_store(SidecarManagerState& state,
                                                          const SidecarStartSetup& setup) {
  auto binary = setup.locate_binary();
  if (!binary) return base::fail(binary.error());
  auto font_dir = setup.font_dir();
  if (!font_dir) return base::fail(font_dir.error());
  auto image_dir = setup.image_dir();
  if (!image_dir) return base::fail(image_dir.error());

  // The callers run on the worker pool, whose threads may block, so the start runs right here.
  SidecarStartOptions options = setup.start_options;
  options.in_flight = state.in_flight_work;
  auto process = spawn_sidecar_process(*binary, *font_dir, *image_dir, std::move(options));
  if (!process) return base::fail(process.error());

  const std::uint64_t instance_number =
      state.instance_counter->fetch_add(1, std::memory_order_acq_rel) + 1;
  auto client = connect(*process, instance_number, state, setup);
  if (client) {
    if (auto identity = check_sidecar_identity(*client, setup.identity_deadline); !identity)
      client = base::fail(std::move(identity.error()));
  }
  if (!client) {
    give_up_in_background(setup.blocking_pool, std::move(*process));
    return base::fail(client.error());
  }

  RunningSidecar record{std::move(*process), *client};
  auto [slot, poisoned] = state.process_slot.lock();
  if (poisoned) {
    std::optional<RunningSidecar> dropped = std::move(record);
    dropped.reset();
    return base::fail(kStatePoisoned);
  }
  if (setup.shutting_down() ||
      state.instance_counter->load(std::memory_order_acquire) != instance_number) {
    give_up_in_background(setup.blocking_pool, std::move(record.process));
    return base::fail(kInstanceChanged);
  }
  // An earlier record still in the slot is given up in place, which stops its child.
  slot->reset();
  *slot = std::move(record);
  // Before the client is handed out, so no entry of the new sidecar's sessions is lost.
  forget_earlier_sessions(state);
  return std::move(*client);
}

}  // namespace

base::Result<bool> remove_exited_sidecar(SidecarManagerState& state,
                                         std::optional<std::string_view> instance_id) {
  // Declared before the lock, so the record is dropped after the lock is released.
  std::optional<RunningSidecar> ended;
  auto [slot, poisoned] = state.process_slot.lock();
  if (poisoned) return base::fail(kStatePoisoned);
  return take_out_exited(state, *slot, ended, instance_id);
}

void forget_exited_sidecar(SidecarManagerState& state) { (void)remove_exited_sidecar(state); }

[[nodiscard]] base::Result<SidecarClient> ensure_sidecar_client(SidecarManagerState& state,
                                                                const SidecarStartSetup& setup) {
  if (setup.shutting_down()) return base::fail(kClosed);
  auto stored = live_stored_client(state, setup);
  if (!stored) return base::fail(stored.error());
  if (*stored) return std::move(**stored);

  std::unique_lock start{state.start_lock};
  // A caller that waited for the lock while the program began to end starts nothing.
  if (setup.shutting_down()) return base::fail(kClosed);
  stored = live_stored_client(state, setup);
  if (!stored) return base::fail(stored.error());
  if (*stored) return std::move(**stored);
  return start_and_store(state, setup);
}

}  // namespace wendle::editor::sidecar
