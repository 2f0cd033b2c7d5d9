// Opening a queued document in the sidecar, for the tab that shows it or ahead of it. One open runs
// at a time (the queue's open gate), later ones wait in arrival order.
#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "app/document_open/file_fingerprint.hpp"
#include "base/result.hpp"
#include "types/editor_session.hpp"

namespace wendle::app {

class Application;

struct QueuedSession {
  types::EditorSession session;
  // The file as the session was first opened from it; none when it could not be read then, or
  // was written while it was opened.
  std::optional<FileFingerprint> file;
};

// Opens the queued request `id` (reopening the session it was opened as before, if any), records
// the session in its entry and answers it with the file it was opened from. The first open of an
// entry records "pdf_opened" or "pdf_open_failed". Errors: "open_state_unavailable",
// "open_request_expired" (also when the entry was released while the sidecar opened it),
// "open_import_failed", and those of open_editor_session. Blocks: a worker, never the main thread.
[[nodiscard]] base::Result<QueuedSession> open_queued_document(Application& app,
                                                               std::string_view id);

// Opens the queued request `id` before its tab asks for it, so that the engine starts and reads the
// document while the window and its page are still starting: the tab's own open then finds the
// session. Does nothing when the entry is gone or already has a session. A failure is not kept or
// reported: the tab's open meets it again and reports it, as it would have without this. Answers
// the session this opened, none when it opened none. `opened`, when given, is called with that
// session as soon as its entry holds it, before the open is counted: counting writes to disk,
// which a busy disk can take longer over than the engine's whole open. Blocks.
std::optional<types::EditorSession> open_queued_document_ahead(
    Application& app, std::string_view id,
    const std::function<void(const types::EditorSession&)>& opened = {});

}  // namespace wendle::app
