// How the stand-in answers the four paths of the maker's agent API when no script entry is left
// for a request. Each wants "Authorization: Bearer <value>": a token the stand-in accepts, or for
// the finish an open model ticket; anything else is answered with code 401. Replies are envelopes
// {"code": 0, "data"} or refusals {"code", "message"}.
#pragma once

#include <httplib.h>

#include <optional>
#include <string_view>

#include "maker_accounts.hpp"
#include "scripted_reply.hpp"

namespace wendle::standin::maker {

// The reply for a path under "/api/agent/"; none for any other path. `api_path` is the request's
// path with the stand-in's prefix taken off.
std::optional<ScriptedReply> agent_reply(const httplib::Request& request, std::string_view api_path,
                                         MakerAccounts& accounts);

}  // namespace wendle::standin::maker
