/*
 * Measures a reply's encoded size and, past the limit, builds a refusal that carries the size and
 * the limit twice: as named diagnostics and in the message text.
 */
#include "standin/engine/protocol/reply_size_limit.hpp"

#include <string>

#include "standin/engine/protocol/error_status.hpp"

namespace wendle::standin {
namespace {

void add_diagnostic(kelvor::sidecar::v2::ErrorDetail& detail, const char* name,
                    std::uint64_t value) {
  auto& diagnostic = *detail.add_numeric_details();
  diagnostic.set_name(name);
  // The field is signed; both values passed here lie far below 2^63, so the cast keeps them.
  diagnostic.set_integer_value(static_cast<std::int64_t>(value));
}

}  // namespace

grpc::Status check_reply_size(const google::protobuf::Message& reply) {
  const std::uint64_t size = reply.ByteSizeLong();
  // The limit itself still passes: 4194304 bytes are OK, 4194305 are refused.
  if (size <= kReplySizeLimit) return grpc::Status::OK;
  auto detail = error_detail("editor_reply_too_large", {});
  add_diagnostic(detail, "reply_bytes", size);
  add_diagnostic(detail, "limit_bytes", kReplySizeLimit);
  return detailed_status(grpc::StatusCode::RESOURCE_EXHAUSTED,
                         "the reply would be " + std::to_string(size) + " bytes, over the " +
                             std::to_string(kReplySizeLimit) + " a client accepts",
                         detail);
}

}  // namespace wendle::standin
