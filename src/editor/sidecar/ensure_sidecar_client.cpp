#include "editor/sidecar/ensure_sidecar_client.hpp"

#include <mutex>
#include <optional>
#include <utility>

#include "editor/grpc/call_runner.hpp"
#include "editor/grpc/status_error_code.hpp"
#include "editor/sidecar/prepare_sidecar_call.hpp"
#include "protocol/messages/methods.hpp"

namespace wendle::editor::sidecar {
namespace {

namespace v2 = protocol::v2;

// Stops a discarded child on the blocking pool; nobody waits for it. When the pool cannot take
// the job the child is stopped here, so that no sidecar is left running without an owner.
void give_up_in_background(base::WorkerPool* pool, SidecarProcess process) {
  auto holder = std::make_shared<std::optional<SidecarProcess>>(std::move(process));
  if (pool != nullptr && pool->submit([holder] { holder->reset(); })) return;
  holder->reset();
}

std::optional<SidecarClient> stored_client(SidecarManagerState& state, bool& poisoned) {
  auto [slot, is_poisoned] = state.process_slot.lock();
  poisoned = is_poisoned;
  if (poisoned || !slot->has_value() || !(*slot)->client) return std::nullopt;
  return *(*slot)->client;
}

std::expected<SidecarClient, std::string> connect(const SidecarProcess& process,
                                                  std::uint64_t instance_number,
                                                  const InstanceCounter& counter,
                                                  const SidecarStartSetup& setup) {
  const SidecarHandshake& handshake = process.handshake();
  if (handshake.port == 0 || process.secret().size() < 32 || handshake.instance_id.empty())
    return std::unexpected(std::string{"sidecar_handshake_invalid"});
  auto channel = grpc::make_sidecar_channel(handshake.port);
  if (!channel) return std::unexpected(std::string{"sidecar_host_invalid"});
  if (!grpc::connect_sidecar_channel(channel, setup.connect_timeout))
    return std::unexpected(std::string{"sidecar_unavailable"});
  std::string authorization = "Bearer " + process.secret();
  if (!is_valid_metadata_value(authorization))
    return std::unexpected(std::string{"sidecar_secret_invalid"});
  if (!is_valid_metadata_value(handshake.instance_id))
    return std::unexpected(std::string{"sidecar_identity_invalid"});
  return SidecarClient{std::move(channel),
                       handshake.instance_id,
                       std::move(authorization),
                       handshake.instance_id,
                       counter,
                       instance_number,
                       std::make_shared<SessionRevisionCache>(),
                       std::make_shared<PreviewCandidateCache>(),
                       std::make_shared<base::ByteBudget>(client_byte_budget),
                       setup.task_event_sink,
                       handshake};
}

// Asks the sidecar who it is; it must be the one that was started, and ready.
std::expected<void, std::string> check_identity(const SidecarClient& client,
                                                std::chrono::milliseconds deadline) {
  using GetInfo = v2::rpc::LifecycleService::GetInfo;
  auto call = prepare_sidecar_call(client, v2::GetInfoRequest{}, deadline);
  if (!call) return std::unexpected(std::string{"sidecar_instance_changed"});
  auto info = grpc::call_unary<GetInfo>(client.channel, *call);
  if (!info) return std::unexpected(grpc::status_error_code(info.error()));
  if (auto current = check_sidecar_instance(client); !current)
    return std::unexpected(std::move(current.error()));
  if (info->protocol_version != "2.0" || info->transport != "grpc" ||
      info->api_package != "kelvor.sidecar.v2" || info->instance_id != client.instance_id ||
      !info->ready)
    return std::unexpected(std::string{"sidecar_health_identity_mismatch"});
  return {};
}

std::expected<SidecarClient, std::string> start_and_store(SidecarManagerState& state,
                                                          const SidecarStartSetup& setup) {
  auto binary = setup.locate_binary();
  if (!binary) return std::unexpected(std::move(binary.error()));
  auto font_dir = setup.font_dir();
  if (!font_dir) return std::unexpected(std::move(font_dir.error()));
  auto image_dir = setup.image_dir();
  if (!image_dir) return std::unexpected(std::move(image_dir.error()));

  // The callers run on the worker pool, whose threads may block, so the start runs right here.
  auto process = spawn_sidecar_process(*binary, *font_dir, *image_dir, setup.start_options);
  if (!process) return std::unexpected(std::move(process.error()));

  const std::uint64_t instance_number =
      state.instance_counter->fetch_add(1, std::memory_order_acq_rel) + 1;
  auto client = connect(*process, instance_number, state.instance_counter, setup);
  if (client) {
    if (auto identity = check_identity(*client, setup.identity_deadline); !identity)
      client = std::unexpected(std::move(identity.error()));
  }
  if (!client) {
    give_up_in_background(setup.blocking_pool, std::move(*process));
    return std::unexpected(std::move(client.error()));
  }

  RunningSidecar record{std::move(*process), *client};
  auto [slot, poisoned] = state.process_slot.lock();
  if (poisoned) {
    std::optional<RunningSidecar> dropped = std::move(record);
    dropped.reset();
    return std::unexpected(std::string{"sidecar_state_poisoned"});
  }
  if (setup.shutting_down() ||
      state.instance_counter->load(std::memory_order_acquire) != instance_number) {
    give_up_in_background(setup.blocking_pool, std::move(record.process));
    return std::unexpected(std::string{"sidecar_instance_changed"});
  }
  // An earlier record still in the slot is given up in place, which stops its child.
  slot->reset();
  *slot = std::move(record);
  return std::move(*client);
}

}  // namespace

std::expected<SidecarClient, std::string> ensure_sidecar_client(SidecarManagerState& state,
                                                                const SidecarStartSetup& setup) {
  if (setup.shutting_down()) return std::unexpected(std::string{"sidecar_closed"});
  bool poisoned = false;
  if (auto client = stored_client(state, poisoned)) return std::move(*client);
  if (poisoned) return std::unexpected(std::string{"sidecar_state_poisoned"});

  std::unique_lock start{state.start_lock};
  if (auto client = stored_client(state, poisoned)) return std::move(*client);
  if (poisoned) return std::unexpected(std::string{"sidecar_state_poisoned"});
  return start_and_store(state, setup);
}

}  // namespace wendle::editor::sidecar
