/*
 * Keeps the list of files waiting for, or shown in, a tab, together with one pending failure code.
 * Enqueueing opens the file first and then takes the queue lock to merge it with an existing entry
 * or append a new one; listing, acknowledging and releasing then work on those entries by request
 * id. The delivery number ties the steps together: it rises with each repeat, so an answer to an
 * older delivery can be told from a current one.
 */
#include "app/document_open/document_open_state.hpp"

#include <algorithm>

#include "app/app_errors.hpp"
#include "app/shell/shell_port.hpp"
#include "base/utf8.hpp"
#include "base/uuid.hpp"

namespace wendle::app {
namespace {

// A fresh request id. The random generator failing leaves the queue unable to take entries.
base::Result<std::string> new_request_id() {
  auto id = base::new_uuid_text();
  if (!id) return base::fail(kOpenStateUnavailable);
  return std::move(*id);
}

}  // namespace

base::Result<DocumentOpenRequest> enqueue_document_open(DocumentOpenState& state,
                                                        const std::filesystem::path& path) {
  auto opened = open_pdf_for_queue(path);
  if (!opened) return base::fail(std::move(opened.error()));
  // Drawn before the lock, so a repeat of a queued file discards it, and a failed draw refuses
  // even a repeat.
  auto id = new_request_id();
  if (!id) return base::fail(std::move(id.error()));

  auto [entries, poisoned] = state.queue.lock();
  if (poisoned) return base::fail(kOpenStateUnavailable);
  for (auto& entry : *entries) {
    // Either match is enough: a second hard link has another path but the same identity, and a
    // file replaced on disk has the same path but another identity.
    if (entry.path == opened->canonical_path || entry.identity == opened->identity) {
      // Queued again: the entry keeps its id, handle, path and session; the new handle closes.
      entry.request.delivery += 1;
      entry.request.pending = true;
      return entry.request;
    }
  }
  // Checked after the search, so a full queue still accepts a file it already holds.
  if (entries->size() >= kDocumentOpenQueueLimit) return base::fail(kOpenQueueFull);

  const std::string& native = opened->canonical_path.native();
  DocumentOpenRequest request{std::move(*id),
                              base::lossy_utf8(opened->canonical_path.filename().native()), 1, true,
                              base::is_valid_utf8(native) ? std::optional(native) : std::nullopt};
  entries->push_back(DocumentOpenEntry{opened->identity, std::move(opened->handle), request,
                                       std::move(opened->canonical_path), std::nullopt});
  return request;
}

void set_document_open_notice(DocumentOpenState& state, std::string code) {
  // A newer failure overwrites an unreported one.
  auto [notice, poisoned] = state.notice.lock();
  if (poisoned) return;
  *notice = std::move(code);
}

base::Result<DocumentOpenInbox> list_document_open_inbox(DocumentOpenState& state) {
  auto [entries, queue_poisoned] = state.queue.lock();
  if (queue_poisoned) return base::fail(kOpenStateUnavailable);
  DocumentOpenInbox inbox;
  inbox.requests.reserve(entries->size());
  for (const auto& entry : *entries) inbox.requests.push_back(entry.request);
  // Taken while the queue lock is still held, in the order queue, then notice.
  auto [notice, notice_poisoned] = state.notice.lock();
  if (notice_poisoned) return base::fail(kOpenStateUnavailable);
  inbox.notice = std::exchange(*notice, std::nullopt);
  return inbox;
}

base::Result<> acknowledge_document_open(DocumentOpenState& state, std::string_view id,
                                         std::uint64_t delivery) {
  auto [entries, poisoned] = state.queue.lock();
  if (poisoned) return base::fail(kOpenStateUnavailable);
  // With the entry at delivery 2, acknowledging delivery 1 matches nothing, so the entry stays
  // pending and the call still succeeds.
  auto it = std::ranges::find_if(*entries, [&](const DocumentOpenEntry& entry) {
    return entry.request.id == id && entry.request.delivery == delivery;
  });
  if (it != entries->end()) it->request.pending = false;
  return {};
}

base::Result<> release_document_open(ShellPort& shell, DocumentOpenState& state,
                                     std::string_view id, std::uint64_t delivery) {
  // Drawn before the lock; used only when the entry is renewed.
  auto renewed_id = new_request_id();
  {
    auto [entries, poisoned] = state.queue.lock();
    if (poisoned) return base::fail(kOpenStateUnavailable);
    auto it = std::ranges::find_if(
        *entries, [&](const DocumentOpenEntry& entry) { return entry.request.id == id; });
    if (it != entries->end()) {
      // An entry at delivery 2 released with 1 is renewed, while one released with 2 is erased,
      // which closes its handle. The renewed entry keeps its place, handle and path.
      if (it->request.delivery > delivery) {
        // Queued again after the caller last saw it: the document still wants a tab.
        if (!renewed_id) return base::fail(std::move(renewed_id.error()));
        it->request.id = std::move(*renewed_id);
        it->request.delivery = 1;
        it->request.pending = true;
        it->session.reset();
        it->fingerprint.reset();
      } else {
        entries->erase(it);
      }
    }
  }
  (void)shell.emit(kDocumentOpenChanged, nullptr);
  return {};
}

}  // namespace wendle::app
