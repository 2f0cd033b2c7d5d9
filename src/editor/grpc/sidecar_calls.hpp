// The typed calls of the operation lookup, the reading service, the artifact read and the
// resource catalogue. Each is the generic runner on its method; none adds policy.
#pragma once

#include "editor/grpc/call_runner.hpp"
#include "protocol/messages/methods.hpp"

namespace wendle::editor::grpc {

namespace rpc = protocol::v2::rpc;

// Defines one inline function per use, so that the header can be included in several source files.
// The request and reply types both come from the method type, so a call prepared for another
// request type does not compile. The caller gets either the reply or the CallStatus from
// call_unary, unchanged.
#define WENDLE_UNARY_CALL(function, Service, Method)                                           \
  inline std::expected<rpc::Service::Method::Reply, CallStatus> function(                      \
      const ChannelHandle& channel, const PreparedCall<rpc::Service::Method::Request>& call) { \
    return call_unary<rpc::Service::Method>(channel, call);                                    \
  }

// The service argument must be the scope in rpc that declares the method: this line resolves to
// rpc::TaskService::GetOperation.
WENDLE_UNARY_CALL(get_operation, TaskService, GetOperation)
WENDLE_UNARY_CALL(get_page, ReadingService, GetPage)
WENDLE_UNARY_CALL(get_pages, ReadingService, GetPages)
WENDLE_UNARY_CALL(list_sources, ReadingService, ListSources)
WENDLE_UNARY_CALL(get_source, ReadingService, GetSource)
WENDLE_UNARY_CALL(search, ReadingService, Search)
WENDLE_UNARY_CALL(get_properties, ReadingService, GetProperties)
WENDLE_UNARY_CALL(list_fonts, ResourceService, ListFonts)
WENDLE_UNARY_CALL(list_system_fonts, ResourceService, ListSystemFonts)
WENDLE_UNARY_CALL(get_image_info, ResourceService, GetImageInfo)
WENDLE_UNARY_CALL(search_icons, ResourceService, SearchIcons)
WENDLE_UNARY_CALL(get_icon, ResourceService, GetIcon)

#undef WENDLE_UNARY_CALL

inline std::expected<ReplyStream<rpc::ArtifactService::ReadArtifact::Reply>, CallStatus>
read_artifact(const ChannelHandle& channel,
              const PreparedCall<rpc::ArtifactService::ReadArtifact::Request>& call) {
  // Written out because the macro covers single replies only: success here yields a ReplyStream of
  // messages rather than one reply.
  return call_server_streaming<rpc::ArtifactService::ReadArtifact>(channel, call);
}

}  // namespace wendle::editor::grpc
