// The check every call must pass before the engine looks at it: the secret as a bearer value and
// the engine's own instance id.
#pragma once

#include <grpcpp/grpcpp.h>

#include <string>

namespace wendle::standin {

class CallAuthorizer {
 public:
  CallAuthorizer(const std::string& secret, std::string instance_id);

  // OK, or UNAUTHENTICATED when "authorization" is not exactly one "Bearer <secret>" (compared in
  // constant time) or "x-sidecar-instance" is not exactly one value equal to the instance id.
  grpc::Status check(const grpc::ServerContextBase& context) const;

 private:
  std::string expected_authorization_;
  std::string instance_id_;
};

}  // namespace wendle::standin
