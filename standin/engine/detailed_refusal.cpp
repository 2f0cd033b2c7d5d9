/*
 * Builds a refusal as plain data, a status code, a message and a detail message, and turns it into
 * a gRPC status on request, so callers can still amend the detail before that.
 */
#include "standin/engine/detailed_refusal.hpp"

#include "standin/engine/error_status.hpp"

namespace wendle::standin {

DetailedRefusal detailed_refusal(grpc::StatusCode code, std::string message, std::string reason,
                                 std::string request_id, std::string field) {
  auto detail = error_detail(std::move(reason), std::move(request_id));
  // An empty field name leaves the field unset.
  if (!field.empty()) detail.set_field(std::move(field));
  return DetailedRefusal{code, std::move(message), std::move(detail)};
}

grpc::Status status_of(const DetailedRefusal& refusal) {
  return detailed_status(refusal.code, refusal.message, refusal.detail);
}

}  // namespace wendle::standin
