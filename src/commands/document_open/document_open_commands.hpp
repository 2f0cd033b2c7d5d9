// The bodies of the document-open queue's commands: the inbox, acknowledge and release run on the
// main thread, the open dialog and the open in the sidecar as tasks.
#pragma once

#include <cstdint>
#include <string>

#include "commands/command_results.hpp"

namespace wendle::app {
struct DocumentOpenState;
}  // namespace wendle::app

namespace wendle::commands {

// The inbox as {"requests": [...], "notice": text or null}.
JsonResult document_open_inbox(Application& app, app::DocumentOpenState& state);
// JSON null; an unknown id or an old delivery changes nothing.
JsonResult document_open_ack(Application& app, app::DocumentOpenState& state, std::string id,
                             std::uint64_t delivery);
// JSON null; emits "document-open-changed".
JsonResult document_open_release(Application& app, app::DocumentOpenState& state, std::string id,
                                 std::uint64_t delivery);
// Shows the open dialog for several PDF files and queues the chosen ones in the dialog's order,
// on a worker, without waiting (their problems reach the front end as the inbox notice). JSON
// null, also when the user cancels (nothing is queued, no event); "open_dialog_failed" when the
// dialog ended without an answer. Blocks while the dialog is open: a task, never the main thread.
JsonResult document_open_pick(Application& app);
// Opens the queued request `id` in the sidecar (reopening the session it was opened as before, if
// any), records the session in its entry and answers it as {"sessionId", "documentId",
// "artifactRevisionId", "pageCount", "fileSize", "openedFile"}, where "openedFile" is the file
// as the session was first opened from it, {"sha256", "size", "modifiedAt"} (milliseconds since
// the Unix epoch), and missing when the file could not be read then. One open runs at a time, later
// ones wait in arrival order. The first open of an entry records "pdf_opened" or "pdf_open_failed".
// Errors: "open_state_unavailable", "open_request_expired" (also when the entry was released while
// the sidecar opened it), "open_import_failed", and those of open_editor_session. A task, never the
// main thread.
JsonResult document_open_session(Application& app, std::string id);

}  // namespace wendle::commands
