// Puts a reply on the wire the way its script asks: late, stalled before the head or in the body,
// or cut short.
#pragma once

#include <httplib.h>

#include "scripted_reply.hpp"
#include "stop_signal.hpp"

namespace wendle::standin::maker {

// Runs in the request's handler: waits out the delay (and a stall before the head) there, and
// leaves a body stall or cut to the content provider it installs.
void write_reply(const ScriptedReply& reply, httplib::Response& response, StopSignal& stop);

}  // namespace wendle::standin::maker
