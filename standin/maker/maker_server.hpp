// The stand-in maker's HTTP(S) server: every request is logged, then answered by the next script
// entry of its path or by the path's default.
#pragma once

#include <httplib.h>

#include <memory>
#include <string>

#include "base/latch.hpp"
#include "maker_accounts.hpp"
#include "maker_options.hpp"
#include "paid_model_world.hpp"
#include "path_script.hpp"
#include "request_log.hpp"

namespace wendle::standin::maker {

struct MakerWorld {
  MakerAccounts accounts;
  PaidModelWorld paid;
  PathScript script;
  RequestLog log;
  // Set once when the stand-in shuts down; replies that delay or stall wait on it, so that no
  // handler outlives the server.
  base::Latch<> stop;
};

// A server answering every method on every path from `world`; none when the TLS files cannot be
// loaded. `options` and `world` must outlive the server.
std::unique_ptr<httplib::Server> make_maker_server(const MakerOptions& options, MakerWorld& world);

}  // namespace wendle::standin::maker
