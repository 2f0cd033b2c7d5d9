// ReadingService on kept revisions: small replies of the protocol's shape (empty page models, no
// matches) for any snapshot it keeps, with the page's text sources from the source model
// (source_model.hpp), and refuses unknown sessions, revisions and pages as the real engine does.
#pragma once

#include <memory>

#include "standin/engine/calls/method_table.hpp"
#include "standin/engine/sessions/session_store.hpp"

namespace wendle::standin {

// Adds GetPage, GetPages, Search, GetProperties, ListSources and GetSource.
void add_reading_methods(MethodTable& table, std::shared_ptr<const SessionStore> sessions);

}  // namespace wendle::standin
