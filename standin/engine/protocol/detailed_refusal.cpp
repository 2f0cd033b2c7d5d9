/*
 * Both builders go through error_detail, so the reason and request id are set in one place, and
 * status_of passes the finished parts to detailed_status for encoding.
 */
#include "standin/engine/protocol/detailed_refusal.hpp"

#include "standin/engine/protocol/error_status.hpp"

namespace wendle::standin {

DetailedRefusal detailed_refusal(grpc::StatusCode code, std::string message, std::string reason,
                                 std::string request_id, std::string field) {
  auto detail = error_detail(std::move(reason), std::move(request_id));
  // An empty name leaves the field unset.
  if (!field.empty()) detail.set_field(std::move(field));
  return DetailedRefusal{code, std::move(message), std::move(detail)};
}

DetailedRefusal unusable_value(const kelvor::sidecar::v2::OperationContext& context,
                               std::string field) {
  return detailed_refusal(grpc::StatusCode::INVALID_ARGUMENT, "the value is not usable",
                          "editor_request_invalid", context.request_id(), std::move(field));
}

grpc::Status status_of(const DetailedRefusal& refusal) {
  // The refusal is only read here, so its detail can still be reported afterwards.
  return detailed_status(refusal.code, refusal.message, refusal.detail);
}

}  // namespace wendle::standin
