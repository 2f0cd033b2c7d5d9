// The protocol's services, as the engine names them when it registers their methods: each gives
// the full name its methods' gRPC paths start with. The generated service classes give the same
// name, but the engine needs nothing else of them, and their headers (a stub and handler templates
// for every method) cost each file that parses one about three CPU-seconds. A name spelt wrong
// here makes paths of no protocol method, which EngineService refuses when the engine starts.
#pragma once

namespace wendle::standin::services {

struct AgentService {
  static constexpr const char* service_full_name() { return "kelvor.sidecar.v2.AgentService"; }
};
struct AnnotationService {
  static constexpr const char* service_full_name() { return "kelvor.sidecar.v2.AnnotationService"; }
};
struct ConversionService {
  static constexpr const char* service_full_name() { return "kelvor.sidecar.v2.ConversionService"; }
};
struct EditingService {
  static constexpr const char* service_full_name() { return "kelvor.sidecar.v2.EditingService"; }
};
struct LifecycleService {
  static constexpr const char* service_full_name() { return "kelvor.sidecar.v2.LifecycleService"; }
};
struct OptionalContentService {
  static constexpr const char* service_full_name() {
    return "kelvor.sidecar.v2.OptionalContentService";
  }
};
struct PageService {
  static constexpr const char* service_full_name() { return "kelvor.sidecar.v2.PageService"; }
};
struct ReadingService {
  static constexpr const char* service_full_name() { return "kelvor.sidecar.v2.ReadingService"; }
};
struct ResourceService {
  static constexpr const char* service_full_name() { return "kelvor.sidecar.v2.ResourceService"; }
};
struct SessionService {
  static constexpr const char* service_full_name() { return "kelvor.sidecar.v2.SessionService"; }
};
struct TaskService {
  static constexpr const char* service_full_name() { return "kelvor.sidecar.v2.TaskService"; }
};
struct WatermarkAiService {
  static constexpr const char* service_full_name() {
    return "kelvor.sidecar.v2.WatermarkAiService";
  }
};
struct WatermarkService {
  static constexpr const char* service_full_name() { return "kelvor.sidecar.v2.WatermarkService"; }
};

}  // namespace wendle::standin::services
