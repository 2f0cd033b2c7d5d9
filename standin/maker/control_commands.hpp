// The test's side channel: one command a line on standard input, one answer a line on standard
// output.
//
//   script <json>             replace the per-path script           -> "ok" or "error <why>"
//   scan <ticket>             mark a sign-in ticket scanned         -> "ok" or "error <why>"
//   token <token> <account>   accept a token as an account (JSON)   -> "ok" or "error <why>"
//   order <order id> <state>  move a recharge order to "pending", "paid" (credited) or "closed"
//                                                                   -> "ok" or "error <why>"
//   log                       the request log                       -> one JSON array
#pragma once

#include <string>

#include "maker_server.hpp"

namespace wendle::standin::maker {

std::string run_control_command(const std::string& line, MakerWorld& world);

}  // namespace wendle::standin::maker
