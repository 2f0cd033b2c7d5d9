// SessionService: opening a session on a PDF the shell authorised or on a new blank document,
// and reading a session's current summary.
#pragma once

#include <memory>

#include "standin/engine/calls/method_table.hpp"
#include "standin/engine/sessions/session_store.hpp"

namespace wendle::standin {

// Adds OpenSession (reads the file, or generates the script's documentBytes), CreateBlank (a
// one-page blank PDF) and GetSession.
void add_session_methods(MethodTable& table, std::shared_ptr<SessionStore> sessions);

}  // namespace wendle::standin
