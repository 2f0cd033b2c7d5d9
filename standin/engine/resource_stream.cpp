/*
 * Plans the byte stream that answers a resource request. The planner parses the raw request,
 * content_of picks the bytes, and plan_read turns offset and length into a start and an end within
 * them. A failure at any of these steps is returned as a status in place of a plan. The sending
 * itself is left to the byte stream call that the planner is handed to.
 */
#include "standin/engine/resource_stream.hpp"

#include <algorithm>

#include "kelvor/sidecar/v2/resources.pb.h"
#include "standin/engine/byte_stream_call.hpp"
#include "standin/engine/error_status.hpp"
#include "standin/engine/method_table.hpp"
#include "standin/engine/resource_assets.hpp"

namespace wendle::standin {
namespace {

namespace v2 = kelvor::sidecar::v2;

// A scripted size wins over whatever the request names, even over a request that names no
// resource. Otherwise fonts and images come from their asset folders by id, an unset resource is
// an invalid argument, and any other kind is reported as not found.
std::expected<SharedContent, grpc::Status> content_of(const v2::ResourceRequest& request,
                                                      const CallScript& script) {
  if (script.resource_bytes) return generated_content(*script.resource_bytes);
  switch (request.resource_case()) {
    case v2::ResourceRequest::kFont:
      return library_asset(AssetFolder::fonts, request.font().asset_id());
    case v2::ResourceRequest::kImage:
      return library_asset(AssetFolder::images, request.image().asset_id());
    case v2::ResourceRequest::RESOURCE_NOT_SET:
      return std::unexpected(refusal(grpc::StatusCode::INVALID_ARGUMENT, "no resource named",
                                     "editor_request_invalid", {}, "resource"));
    default:
      return std::unexpected(refusal(grpc::StatusCode::NOT_FOUND, "no such resource",
                                     "editor_resource_not_found", {}, "resource"));
  }
}

// The range a request asks for. As for ReadArtifact, a range the script announces an offset for
// is not refused.
std::expected<StreamPlan, grpc::Status> plan_read(const v2::ResourceRequest& request,
                                                  const CallScript& script) {
  // The content comes first because the range can only be judged against its size; a missing
  // resource is therefore reported before a bad range.
  auto content = content_of(request, script);
  if (!content) return std::unexpected(content.error());
  // Leaving the length out means reading to the end, so an explicit 0 is refused and not taken to
  // mean the same.
  if (request.has_length() && request.length() == 0) {
    return std::unexpected(refusal(grpc::StatusCode::INVALID_ARGUMENT, "the length is 0",
                                   "editor_range_invalid", {}, "length"));
  }
  const std::uint64_t total = (*content)->size();
  const bool range_scripted = script.stream && script.stream->metadata.offset;
  // An offset equal to the size is already past the end, so empty content has no valid range. The
  // first test must come first, as it keeps the subtraction from wrapping below zero, and
  // subtracting avoids the overflow that offset plus length could have. With 100 bytes, offset 90
  // and length 20, 20 exceeds the 10 left.
  const bool past_end = request.offset() >= total ||
                        (request.has_length() && request.length() > total - request.offset());
  if (past_end && !range_scripted) {
    return std::unexpected(refusal(grpc::StatusCode::OUT_OF_RANGE, "the range is past the end",
                                   "editor_range_invalid", {}, "offset"));
  }
  StreamPlan plan;
  plan.content = std::move(*content);
  // The limits matter only for a scripted range, as others were refused above. With 100 bytes,
  // offset 90 and length 20 give 90 to 100, and offset 120 gives an empty range at 100.
  plan.start = std::min(request.offset(), total);
  plan.end =
      request.has_length() ? plan.start + std::min(request.length(), total - plan.start) : total;
  plan.to_the_end = !request.has_length();
  if (request.has_snapshot()) plan.snapshot = request.snapshot();
  plan.mime_type = "application/octet-stream";
  if (request.has_preview()) plan.candidate_revision = request.preview().candidate_revision();
  return plan;
}

}  // namespace

// The planner captures nothing and gets the request bytes and the script as arguments, so it
// depends on nothing that ends with this function.
grpc::ServerGenericBidiReactor* new_resource_stream(CallEnvironment environment, std::string peer) {
  auto planner = [](const grpc::ByteBuffer& bytes,
                    const CallScript& script) -> std::expected<StreamPlan, grpc::Status> {
    v2::ResourceRequest request;
    if (!detail::parse_message(bytes, request)) {
      return std::unexpected(
          grpc::Status(grpc::StatusCode::INVALID_ARGUMENT, "the request does not parse"));
    }
    return plan_read(request, script);
  };
  return new_byte_stream_call(environment, kReadResourcePath, ChunkKind::resource,
                              std::move(planner), std::move(peer));
}

}  // namespace wendle::standin
