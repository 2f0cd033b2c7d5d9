// How the stand-in answers the six paths of the maker's API, and the agent's four
// (agent_paths.hpp), when no script entry is left for a request; any other path is 404.
#pragma once

#include <httplib.h>

#include <string_view>

#include "maker_accounts.hpp"
#include "scripted_reply.hpp"

namespace wendle::standin::maker {

// `api_path` is the request's path with the stand-in's prefix taken off.
ScriptedReply default_reply(const httplib::Request& request, std::string_view api_path,
                            MakerAccounts& accounts);

}  // namespace wendle::standin::maker
