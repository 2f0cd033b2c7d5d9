#include "app/application.hpp"

#include "base/uuid.hpp"

namespace wendle::app {

std::expected<std::unique_ptr<Application>, std::string> Application::create(ShellPort& shell,
                                                                              std::vector<std::string> arguments,
                                                                              base::WorkerPoolOptions workers) {
  auto session_id = base::new_uuid_text();
  if (!session_id) return std::unexpected(session_id.error());
  return std::unique_ptr<Application>(
      new Application(shell, std::move(arguments), std::move(*session_id), workers));
}

Application::~Application() {
  // Without this the pool's destruction would wait out every sleeping background job.
  states_.editor_sidecar.shutting_down.set();
}

}  // namespace wendle::app
