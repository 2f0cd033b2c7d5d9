// One unary call: read the request, run the method with this call's script entry on a worker,
// then answer, lose or bend the reply as the entry asks.
#pragma once

#include <google/protobuf/descriptor.h>
#include <grpcpp/generic/async_generic_service.h>

#include <functional>
#include <string>

#include "standin/engine/calls/call_environment.hpp"
#include "standin/engine/calls/method_table.hpp"

namespace wendle::standin {

// Writes a unary call's line to the call log once its request has been read, with the decoded
// request (nullptr for one that does not parse or never came); called exactly once per call.
using RecordRequest = std::function<void(const google::protobuf::Message* request)>;

// The reactor for one call of `method` (whose protocol description is `descriptor`); it deletes
// itself when the call is done. `peer` is the call's peer, for a scripted "close-connection".
grpc::ServerGenericBidiReactor* new_unary_call(const UnaryMethod& method,
                                               const google::protobuf::MethodDescriptor& descriptor,
                                               CallEnvironment environment, std::string peer,
                                               RecordRequest record);

// The body of a method the engine does not serve but the script names: the reply type's empty
// message.
const UnaryMethod& empty_reply_method();

}  // namespace wendle::standin
