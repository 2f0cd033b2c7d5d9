#include "editor/codec/sidecar_plans.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_map>

#include "editor/codec/schema_pool.hpp"
#include "editor/codec/sidecar_structs.hpp"

namespace wendle::editor::codec {
namespace {

struct SidecarPlans {
  BridgePlans plans;
  // The package's plans by the name after "kelvor.sidecar.v2.", so that a lookup builds no string.
  std::unordered_map<std::string_view, const MessagePlan*> by_short_name;
};

const SidecarPlans& sidecar() {
  static const SidecarPlans instance = [] {
    auto plans = BridgePlans::build(sidecar_schema_pool(), sidecar_struct_table());
    if (!plans) {
      // The message code and the carried set come from the same schema files; only a broken
      // build gets here.
      std::fprintf(stderr, "compiled sidecar descriptor invalid: %s\n", plans.error().code.c_str());
      std::abort();
    }
    SidecarPlans built{std::move(*plans), {}};
    for (const auto& plan : built.plans.all()) {
      const std::string_view name = plan->full_name;
      if (name.starts_with(kSidecarPackagePrefix))
        built.by_short_name.emplace(name.substr(kSidecarPackagePrefix.size()), plan.get());
    }
    return built;
  }();
  return instance;
}

}  // namespace

const BridgePlans& sidecar_plans() { return sidecar().plans; }

const MessagePlan* find_sidecar_plan(std::string_view name) {
  const auto& by_name = sidecar().by_short_name;
  const auto it = by_name.find(name);
  return it != by_name.end() ? it->second : nullptr;
}

}  // namespace wendle::editor::codec
