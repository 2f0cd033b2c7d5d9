#include "app/document_open/open_queued_document.hpp"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/app_errors.hpp"
#include "app/application.hpp"
#include "app/dispatch/run_in_own_job.hpp"
#include "app/document_open/document_open_state.hpp"
#include "app/document_open/first_open_event.hpp"
#include "app/document_open/open_editor_session.hpp"
#include "app/document_open/open_session_errors.hpp"

namespace wendle::app {
namespace {

using OpenOutcome = base::Result<types::EditorSession>;

// What the open needs of the queued entry, copied out so that no lock is held while it runs.
struct QueuedOpen {
  std::filesystem::path path;
  std::optional<std::string> previous_session_id;  // none: the entry was never opened
  std::optional<FileFingerprint> fingerprint;      // of the previous session's file
};

DocumentOpenEntry* find_open_entry(std::vector<DocumentOpenEntry>& entries, std::string_view id) {
  auto it = std::ranges::find_if(
      entries, [&](const DocumentOpenEntry& entry) { return entry.request.id == id; });
  return it == entries.end() ? nullptr : &*it;
}

base::Result<QueuedOpen> read_queued_open(DocumentOpenState& state, std::string_view id) {
  auto [entries, poisoned] = state.queue.lock();
  if (poisoned) return base::fail(kOpenStateUnavailable);
  const DocumentOpenEntry* entry = find_open_entry(*entries, id);
  if (entry == nullptr) return base::fail(kOpenRequestExpired);
  QueuedOpen open{entry->path, std::nullopt, std::nullopt};
  if (entry->session) {
    open.previous_session_id = entry->session->session_id;
    open.fingerprint = entry->fingerprint;
  }
  return open;
}

// The entry may have been released while the sidecar worked; its session is then not kept here.
base::Result<> record_entry_session(DocumentOpenState& state, std::string_view id,
                                    const QueuedSession& opened) {
  auto [entries, poisoned] = state.queue.lock();
  if (poisoned) return base::fail(kOpenStateUnavailable);
  DocumentOpenEntry* entry = find_open_entry(*entries, id);
  if (entry == nullptr) return base::fail(kOpenRequestExpired);
  entry->session = opened.session;
  entry->fingerprint = opened.file;
  return {};
}

// The open's outcome, and the file as the session was opened from it.
struct OpenedFromFile {
  std::optional<OpenOutcome> outcome;
  std::optional<FileFingerprint> file;
};

// Runs the open as a job of its own, so that a failure escaping it ends only that job: its outcome
// is none when the job ended without a result (it failed so, or no worker could be had to run it).
// A first open reads the file meanwhile, so that the open waits for no more than the slower of the
// two; a file written while either read it is not known to hold what the session holds, and has
// no fingerprint. A reopen answers the one of the first open.
OpenedFromFile open_in_own_job(Application& app, QueuedOpen queued) {
  if (queued.previous_session_id) {
    std::optional<FileFingerprint> file = queued.fingerprint;
    auto outcome = run_in_own_job<OpenOutcome>(app.workers(), [&app, queued = std::move(queued)] {
      return open_editor_session(app, queued.path, queued.previous_session_id);
    });
    return {std::move(outcome), std::move(file)};
  }
  const std::filesystem::path path = queued.path;
  const std::optional<FileStamp> before = file_stamp(path);
  auto opening = start_in_own_job<OpenOutcome>(
      app.workers(), [&app, path] { return open_editor_session(app, path, std::nullopt); });
  auto fingerprint = fingerprint_file(path);
  std::optional<OpenOutcome> outcome = opening->wait();
  const std::optional<FileStamp> after = file_stamp(path);
  if (!fingerprint || !before || before != after) return {std::move(outcome), std::nullopt};
  return {std::move(outcome), std::move(*fingerprint)};
}

}  // namespace

base::Result<QueuedSession> open_queued_document(Application& app, std::string_view id) {
  DocumentOpenState& state = app.states().document_open;
  // The inbox, acknowledge and release only take the queue lock, which is never held while this
  // waits.
  std::lock_guard gate(state.open_gate);

  auto queued = read_queued_open(state, id);
  if (!queued) return base::fail(std::move(queued.error()));
  const bool first_open = !queued->previous_session_id;
  auto [opened, file] = open_in_own_job(app, std::move(*queued));
  if (!opened) return base::fail(kOpenImportFailed);
  // Reopening a session is not opening a document: only the first open counts.
  if (first_open) track_first_open(app, *opened);
  if (!*opened) return base::fail(std::move(opened->error()));

  QueuedSession answer{std::move(**opened), std::move(file)};
  if (auto recorded = record_entry_session(state, id, answer); !recorded) {
    return base::fail(std::move(recorded.error()));
  }
  return answer;
}

std::optional<types::EditorSession> open_queued_document_ahead(
    Application& app, std::string_view id,
    const std::function<void(const types::EditorSession&)>& opened_session) {
  DocumentOpenState& state = app.states().document_open;
  std::lock_guard gate(state.open_gate);

  // The tab may have opened it first, or let it go.
  auto queued = read_queued_open(state, id);
  if (!queued || queued->previous_session_id) return std::nullopt;
  auto [opened, file] = open_in_own_job(app, std::move(*queued));
  if (!opened || !*opened) return std::nullopt;
  const bool kept =
      record_entry_session(state, id, QueuedSession{**opened, std::move(file)}).has_value();
  if (kept && opened_session) opened_session(**opened);
  // This is the entry's first open, also when the entry was let go meanwhile; the tab's own open
  // reopens the session and counts nothing. The gate is still held: the tab's open answers once
  // the open is counted.
  track_first_open(app, *opened);
  if (!kept) return std::nullopt;
  return std::move(**opened);
}

}  // namespace wendle::app
