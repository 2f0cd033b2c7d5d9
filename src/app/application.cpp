/*
 * Creates the application, getting the session id that can fail before anything is built, and
 * signals shutdown when it is destroyed.
 */
#include "app/application.hpp"

#include "base/uuid.hpp"

namespace wendle::app {

base::Result<std::unique_ptr<Application>> Application::create(ShellPort& shell,
                                                               std::vector<std::string> arguments,
                                                               base::WorkerPoolOptions workers) {
  auto session_id = base::new_uuid_text();
  if (!session_id) return base::fail(std::move(session_id.error()));
  // The constructor is private, so std::make_unique could not call it.
  std::unique_ptr<Application> app(
      new Application(shell, std::move(arguments), std::move(*session_id), std::move(workers)));
  // Known only once the states exist; returning here destroys the new application again.
  if (!app->states().telemetry.http_client) {
    return base::fail("telemetry HTTP client configuration must be valid");
  }
  return app;
}

Application::~Application() {
  // Without this the pool's destruction would wait out every sleeping background job.
  states_.editor_sidecar.shutting_down.set();
}

}  // namespace wendle::app
