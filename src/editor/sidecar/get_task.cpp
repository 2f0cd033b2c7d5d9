#include "editor/sidecar/get_task.hpp"

#include <utility>

#include "editor/sidecar/finish_call.hpp"
#include "editor/sidecar/sidecar_errors.hpp"
#include "protocol/messages/methods.hpp"

namespace wendle::editor::sidecar {

base::Result<protocol::v2::TaskSnapshot> get_task(const SidecarClient& client,
                                                  protocol::v2::TaskRef task,
                                                  std::chrono::nanoseconds deadline) {
  // A TaskRef has no operation context, so a failure is never looked up or sent again.
  auto snapshot = send_unary_call<protocol::v2::rpc::TaskService::GetTask>(client, task, deadline);
  if (!snapshot) return base::fail(std::move(snapshot.error()));
  // The snapshot takes the place of the watched task's state: one of another task, finished
  // perhaps, would end the watch with that task's result.
  const bool other_session =
      snapshot->snapshot && snapshot->snapshot->session_id != task.session_id;
  if (snapshot->task_id != task.task_id || other_session) return base::fail(kTaskIdentityInvalid);
  return snapshot;
}

}  // namespace wendle::editor::sidecar
