/*
 * Registers the two lifecycle calls in the method table as typed handlers that only fill in their
 * reply messages. GetInfo answers from constants and the instance id. The stop callback is not run
 * by the Shutdown handler: it is handed over as the method's after_reply step.
 */
#include "standin/engine/lifecycle_methods.hpp"

#include "kelvor/sidecar/v2/lifecycle.pb.h"
#include "standin/engine/protocol/protocol_services.hpp"

namespace wendle::standin {
namespace v2 = kelvor::sidecar::v2;

void add_lifecycle_methods(MethodTable& table, const std::string& instance_id,
                           std::function<void()> stop) {
  // The lambda keeps its own copy of the id because it outlives this call, while instance_id is
  // only a reference.
  table.emplace(path_of<services::LifecycleService>("GetInfo"),
                typed_method<v2::GetInfoRequest, v2::ServiceInfo>(
                    [instance_id](const v2::GetInfoRequest&, v2::ServiceInfo& info) {
                      info.set_protocol_version("2.0");
                      info.set_instance_id(instance_id);
                      info.set_service_version(kStandinServiceVersion);
                      info.set_transport("grpc");
                      info.set_api_package("kelvor.sidecar.v2");
                      info.set_ready(true);
                      return grpc::Status::OK;
                    }));
  // emplace leaves an entry already under the same path in place.
  table.emplace(path_of<services::LifecycleService>("Shutdown"),
                typed_method<v2::ShutdownRequest, v2::ShutdownReply>(
                    [](const v2::ShutdownRequest&, v2::ShutdownReply& reply) {
                      reply.set_accepted(true);
                      return grpc::Status::OK;
                    },
                    std::move(stop)));
}

}  // namespace wendle::standin
