/*
 * Maps each session module to its router and enters that router the way its kind requires. The
 * table wraps each function pointer in one of two variant alternatives, and that alternative alone
 * decides whether an operation context is made before the call. Lookups use the module's numeric
 * value as an index, which a compile-time check on the table's order backs up.
 */
#include "editor/router/routes/session_modules.hpp"

#include <array>
#include <utility>

#include "editor/router/routes/agent_routes.hpp"
#include "editor/router/routes/annotation_routes.hpp"
#include "editor/router/routes/conversion_routes.hpp"
#include "editor/router/routes/editing_routes.hpp"
#include "editor/router/routes/layer_routes.hpp"
#include "editor/router/routes/page_routes.hpp"
#include "editor/router/routes/reading_routes.hpp"
#include "editor/router/routes/resource_routes.hpp"
#include "editor/router/routes/watermark_ai_routes.hpp"
#include "editor/router/routes/watermark_routes.hpp"

namespace wendle::editor::router {
namespace {

// The module field serves only the compile-time order check; a lookup reads the router alone.
struct ModuleEntry {
  SessionModule module;
  ModuleRouter router;
};

// A new entry goes at its enumerator's position. Wrapping a router as reading means that it is
// called without an operation context.
constexpr std::array kModules = {
    ModuleEntry{SessionModule::agent, ChangingModuleRouter{&route_agent_requests}},
    ModuleEntry{SessionModule::watermark, ChangingModuleRouter{&route_watermark_requests}},
    ModuleEntry{SessionModule::watermark_ai, ChangingModuleRouter{&route_watermark_ai_requests}},
    ModuleEntry{SessionModule::conversion, ChangingModuleRouter{&route_conversion_requests}},
    ModuleEntry{SessionModule::page, ChangingModuleRouter{&route_page_requests}},
    ModuleEntry{SessionModule::layer, ChangingModuleRouter{&route_layer_requests}},
    ModuleEntry{SessionModule::editing, ChangingModuleRouter{&route_editing_requests}},
    ModuleEntry{SessionModule::reading, ReadingModuleRouter{&route_reading_requests}},
    ModuleEntry{SessionModule::resource, ReadingModuleRouter{&route_resource_requests}},
    ModuleEntry{SessionModule::annotation, ChangingModuleRouter{&route_annotation_requests}},
};

// The list is in the enumeration's order, one entry per module, so a module is its index.
consteval bool lists_every_module_in_order() {
  // A swapped or skipped entry fails at its index: with page and layer exchanged, index 4 would
  // hold layer.
  for (std::size_t i = 0; i < kModules.size(); ++i) {
    if (kModules[i].module != static_cast<SessionModule>(i)) return false;
  }
  // The loop alone would accept a list cut short: without the annotation entry the other nine
  // still match, but the last is then resource. An enumerator added after annotation needs its own
  // entry and must be named here.
  return kModules.back().module == SessionModule::annotation;
}
static_assert(lists_every_module_in_order());

}  // namespace

ModuleRouter module_router(SessionModule module) {
  // The index is not checked at run time, so the value must be one of the listed enumerators.
  return kModules[static_cast<std::size_t>(module)].router;
}

RouteAnswer run_session_module(SessionModule module, const sidecar::SidecarClient& client,
                               const SessionRouteContext& route) {
  const ModuleRouter router = module_router(module);
  if (const auto* reading = std::get_if<ReadingModuleRouter>(&router))
    return (*reading)(client, route);
  // Made only after the reading case has returned, so a read cannot fail for want of a request id.
  auto context = make_operation_context(route.body, route.snapshot);
  if (!context) return base::fail(std::move(context.error()));
  // The variant has just two alternatives and the reading one has returned, so this get cannot
  // throw.
  return std::get<ChangingModuleRouter>(router)(client, route, *context);
}

}  // namespace wendle::editor::router
