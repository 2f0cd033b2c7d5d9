// The protocol's services, as the engine names them when it registers their methods: each gives
// the full name its methods' gRPC paths start with. The generated service classes give the same
// name, but the engine needs nothing else of them, and their headers (a stub and handler templates
// for every method) cost each file that parses one about three CPU-seconds. A name spelt wrong
// here makes paths of no protocol method, which EngineService refuses when the engine starts.
#pragma once

#include "base/fixed_string.hpp"

namespace wendle::standin::services {

template <base::FixedString FullName>
struct ProtocolService {
  static constexpr const char* service_full_name() { return FullName.chars; }
};

using AgentService = ProtocolService<"kelvor.sidecar.v2.AgentService">;
using AnnotationService = ProtocolService<"kelvor.sidecar.v2.AnnotationService">;
using ConversionService = ProtocolService<"kelvor.sidecar.v2.ConversionService">;
using EditingService = ProtocolService<"kelvor.sidecar.v2.EditingService">;
using LifecycleService = ProtocolService<"kelvor.sidecar.v2.LifecycleService">;
using OptionalContentService = ProtocolService<"kelvor.sidecar.v2.OptionalContentService">;
using PageService = ProtocolService<"kelvor.sidecar.v2.PageService">;
using ReadingService = ProtocolService<"kelvor.sidecar.v2.ReadingService">;
using ResourceService = ProtocolService<"kelvor.sidecar.v2.ResourceService">;
using SessionService = ProtocolService<"kelvor.sidecar.v2.SessionService">;
using TaskService = ProtocolService<"kelvor.sidecar.v2.TaskService">;
using WatermarkAiService = ProtocolService<"kelvor.sidecar.v2.WatermarkAiService">;
using WatermarkService = ProtocolService<"kelvor.sidecar.v2.WatermarkService">;

}  // namespace wendle::standin::services
