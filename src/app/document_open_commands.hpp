// The bodies of the document-open queue's commands (all run on the main thread).
#pragma once

#include <cstdint>
#include <string>

#include "app/invocation.hpp"

namespace wendle::app {

class Application;
struct DocumentOpenState;

// The inbox as {"requests": [...], "notice": text or null}.
JsonResult document_open_inbox(Application& app, DocumentOpenState& state);
// JSON null; an unknown id or an old delivery changes nothing.
JsonResult document_open_ack(Application& app, DocumentOpenState& state, std::string id, std::uint64_t delivery);
// JSON null; emits "document-open-changed".
JsonResult document_open_release(Application& app, DocumentOpenState& state, std::string id, std::uint64_t delivery);

}  // namespace wendle::app
