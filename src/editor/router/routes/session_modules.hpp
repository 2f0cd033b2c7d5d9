// The module routers of session paths, one per SessionModule, and how each is entered.
#pragma once

#include <variant>

#include "editor/router/route_request.hpp"
#include "editor/router/route_table.hpp"
#include "editor/router/session_route_context.hpp"
#include "editor/sidecar/sidecar_client.hpp"
#include "protocol/messages/all.hpp"

namespace wendle::editor::router {

// A router whose calls only read (reading, session resources): it never sees a request id.
using ReadingModuleRouter = RouteAnswer (*)(const sidecar::SidecarClient&,
                                            const SessionRouteContext&);
// A router whose calls may change the session: it also gets the operation context.
using ChangingModuleRouter = RouteAnswer (*)(const sidecar::SidecarClient&,
                                             const SessionRouteContext&,
                                             const protocol::v2::OperationContext&);
using ModuleRouter = std::variant<ReadingModuleRouter, ChangingModuleRouter>;

[[nodiscard]] ModuleRouter module_router(SessionModule module);

// Hands the request to the module's router and returns its answer unchanged. A changing router
// first gets its operation context (make_operation_context), whose failure ends the request.
[[nodiscard]] RouteAnswer run_session_module(SessionModule module,
                                             const sidecar::SidecarClient& client,
                                             const SessionRouteContext& route);

}  // namespace wendle::editor::router
