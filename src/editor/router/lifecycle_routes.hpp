// The lifecycle and session-opening requests the top router serves itself: GET /v1/health,
// POST /v1/shutdown, POST /v1/editor/sessions and POST /v1/editor/sessions/blank. Each makes one
// call and answers a JSON value for the router's JSON ending (finish_json_route) or an error code.
// None has a snapshot, and none looks a lost reply up: a failed call is reported as it failed.
// Each blocks for its call; worker threads only.
#pragma once

#include <chrono>
#include <string>

#include "base/json_value.hpp"
#include "base/result.hpp"
#include "editor/sidecar/sidecar_client.hpp"

namespace wendle::editor::router {

// LifecycleService.GetInfo with its own 3 s, whatever the request's deadline, checked as at the
// sidecar's start (check_sidecar_identity): {"instanceId", "protocolVersion", "serviceVersion",
// "status": "ok"}, or "sidecar_health_identity_mismatch" when another or an unready sidecar
// answers.
[[nodiscard]] base::Result<base::JsonValue> route_health(const sidecar::SidecarClient& client);

// LifecycleService.Shutdown with its own 2 s: {"status": "stopping"} whether or not the sidecar
// accepted.
[[nodiscard]] base::Result<base::JsonValue> route_shutdown(const sidecar::SidecarClient& client);

// SessionService.OpenSession for the body's "pdfPath" (read by the router, passed on unchecked)
// with a fresh request id and the request's deadline: the session object of session_summary_json,
// which also stores the session in the client's session table.
[[nodiscard]] base::Result<base::JsonValue> route_open_session(const sidecar::SidecarClient& client,
                                                               std::string pdf_path,
                                                               std::chrono::nanoseconds deadline);

// SessionService.CreateBlank with a fresh request id and the request's deadline, answered as
// route_open_session.
[[nodiscard]] base::Result<base::JsonValue> route_create_blank_session(
    const sidecar::SidecarClient& client, std::chrono::nanoseconds deadline);

}  // namespace wendle::editor::router
