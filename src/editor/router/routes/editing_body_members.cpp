#include "editor/router/routes/editing_body_members.hpp"

#include "editor/calls/call_errors.hpp"
#include "editor/router/route_arguments.hpp"
#include "editor/router/router_errors.hpp"

namespace wendle::editor::router {

const base::JsonValue& body_member(const base::JsonValue& body, std::string_view name) {
  static const base::JsonValue kNull;
  if (!body.is_object()) return kNull;
  const auto found = body.find(name);
  return found == body.end() ? kNull : *found;
}

base::Result<std::uint32_t> required_json_page(const base::JsonValue& body, std::string_view name) {
  // The reader keeps a whole number written without sign, fraction or exponent as unsigned, and
  // only such a number passes the item rule.
  return router::next_u32_item(body_member(body, name));
}

base::Result<bool> required_json_bool(const base::JsonValue& body, std::string_view name) {
  const base::JsonValue& member = body_member(body, name);
  if (!member.is_boolean()) return base::fail(router::kSidecarRequestInvalid);
  return member.get<bool>();
}

bool json_flag(const base::JsonValue& body, std::string_view name) {
  const base::JsonValue& member = body_member(body, name);
  return member.is_boolean() && member.get<bool>();
}

}  // namespace wendle::editor::router
