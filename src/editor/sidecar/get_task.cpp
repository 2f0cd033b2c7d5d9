#include "editor/sidecar/get_task.hpp"

#include "editor/sidecar/finish_call.hpp"
#include "protocol/messages/methods.hpp"

namespace wendle::editor::sidecar {

base::Result<protocol::v2::TaskSnapshot> get_task(const SidecarClient& client,
                                                  protocol::v2::TaskRef task,
                                                  std::chrono::nanoseconds deadline) {
  // A TaskRef has no operation context, so a failure is never looked up or sent again.
  return send_unary_call<protocol::v2::rpc::TaskService::GetTask>(client, task, deadline);
}

}  // namespace wendle::editor::sidecar
