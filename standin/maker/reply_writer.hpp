// Puts a reply on the wire the way its script asks: late, stalled before the head or in the body,
// or cut short.
#pragma once

#include <httplib.h>

#include "base/latch.hpp"
#include "scripted_reply.hpp"

namespace wendle::standin::maker {

// Runs in the request's handler: waits out the delay (and a stall before the head) there, and
// leaves a body stall or cut to the content provider it installs. Every wait ends once `stop` is
// set.
void write_reply(const ScriptedReply& reply, httplib::Response& response,
                 const base::Latch<>& stop);

}  // namespace wendle::standin::maker
