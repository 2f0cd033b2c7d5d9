#include "editor/router/route_completion.hpp"

#include <utility>

#include "base/json_tree_drop.hpp"
#include "base/json_writer.hpp"
#include "base/utf8.hpp"
#include "editor/router/router_errors.hpp"

namespace wendle::editor::router {

RouteAnswer rpc_not_found_error() { return base::fail(kSidecarRpcNotFound); }

base::Result<JsonReply> map_reply_encode_error(const base::JsonValue& reply) {
  std::string text = base::write_json(reply);
  // The writer copies texts as they are; JSON text must be UTF-8 as a whole.
  if (!base::is_valid_utf8(text)) return base::fail(kSidecarResponseInvalid);
  return JsonReply{std::move(text)};
}

RouteAnswer finish_text_route(const sidecar::SidecarClient& client,
                              base::Result<codec::ReplyText> reply) {
  if (!reply) return base::fail(std::move(reply.error()));
  if (auto current = sidecar::check_sidecar_instance(client); !current)
    return base::fail(std::move(current.error()));
  return RouteReply{JsonReply{std::move(reply->text)}};
}

RouteAnswer finish_json_route(const sidecar::SidecarClient& client,
                              base::Result<base::JsonValue> reply) {
  if (!reply) return base::fail(std::move(reply.error()));
  if (auto current = sidecar::check_sidecar_instance(client); !current)
    return base::fail(std::move(current.error()));
  auto text = map_reply_encode_error(*reply);
  // A page's reply is a tree of hundreds of thousands of values; drop it the cheap way.
  base::drop_json_tree(std::move(*reply));
  if (!text) return base::fail(std::move(text.error()));
  return RouteReply{std::move(*text)};
}

}  // namespace wendle::editor::router
