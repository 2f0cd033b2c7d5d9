// How the stand-in answers the nine paths of the metered model service when no script entry is
// left for a request. Each wants "Authorization: Bearer <token>" of a known account (else 401);
// replies are envelopes {"code": 0, "data"} or refusals {"code": <status>, "message": <code>},
// except the chat completion, which answers as a model service does.
#pragma once

#include <httplib.h>

#include <optional>
#include <string_view>

#include "maker_accounts.hpp"
#include "paid_model_world.hpp"
#include "scripted_reply.hpp"

namespace wendle::standin::maker {

// The reply for a path under "/api/model-paid/"; none for any other path. `api_path` is the
// request's path with the stand-in's prefix taken off.
std::optional<ScriptedReply> paid_model_reply(const httplib::Request& request,
                                              std::string_view api_path, MakerAccounts& accounts,
                                              PaidModelWorld& paid);

}  // namespace wendle::standin::maker
