// The document-open queue: PDF files the program was asked to open from outside its user
// interface (launch arguments, a second launch, dropped files, the open dialog), waiting for the
// front end to show them. The queue never pushes: every change is announced with the event
// "document-open-changed" (payload null) and the front end pulls the inbox.
//
// Lock order: `queue` before `notice`; nothing takes `queue` while holding `notice`. A broken
// (poisoned) lock stays broken and every operation on it fails with "open_state_unavailable".
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/document_open/document_open_records.hpp"
#include "app/document_open/file_fingerprint.hpp"
#include "app/document_open/opened_file.hpp"
#include "base/fifo_mutex.hpp"
#include "base/poisonable_mutex.hpp"
#include "base/result.hpp"
#include "types/editor_session.hpp"

namespace wendle::app {

class ShellPort;

inline constexpr std::string_view kDocumentOpenChanged = "document-open-changed";
// Also the limit of documents open through the queue: an entry stays while its tab is open.
inline constexpr std::size_t kDocumentOpenQueueLimit = 64;

struct DocumentOpenEntry {
  platform::FileIdentity identity;
  platform::UniqueFd handle;  // keeps the queued file open until the entry is dropped
  DocumentOpenRequest request;
  std::filesystem::path path;                   // canonical
  std::optional<types::EditorSession> session;  // the session last opened for this entry
  // The file as it was when that session was opened from it; none when it could not be read.
  std::optional<FileFingerprint> fingerprint;
};

struct DocumentOpenState {
  DocumentOpenState() = default;
  DocumentOpenState(const DocumentOpenState&) = delete;
  DocumentOpenState& operator=(const DocumentOpenState&) = delete;

  // In insertion order; no two entries share a path or an identity.
  base::PoisonableMutex<std::vector<DocumentOpenEntry>> queue;
  // The code of the last failed enqueue, until the inbox reports it.
  base::PoisonableMutex<std::optional<std::string>> notice;
  // Held across a whole open of a queued document in the sidecar; waiters in arrival order.
  base::FifoMutex open_gate;
};

// Queues a file, or raises the delivery of the entry that already holds it (same canonical path
// or same identity). All file-system work happens before the queue is locked. Errors: those of
// open_pdf_for_queue, "open_queue_full", "open_state_unavailable".
[[nodiscard]] base::Result<DocumentOpenRequest> enqueue_document_open(
    DocumentOpenState& state, const std::filesystem::path& path);

// Replaces the notice with `code`; dropped when the notice lock is broken.
void set_document_open_notice(DocumentOpenState& state, std::string code);

// Every request in queue order, and the notice, which this takes (it is reported once).
[[nodiscard]] base::Result<DocumentOpenInbox> list_document_open_inbox(DocumentOpenState& state);

// Marks the entry with this id and delivery as shown; anything else changes nothing.
[[nodiscard]] base::Result<> acknowledge_document_open(DocumentOpenState& state,
                                                       std::string_view id, std::uint64_t delivery);

// Gives up the entry with this id: removed when `delivery` is not lower than the entry's, renewed
// (new id, delivery 1, pending, no session) when the document was queued again since. Emits
// "document-open-changed" unless the queue lock is broken.
[[nodiscard]] base::Result<> release_document_open(ShellPort& shell, DocumentOpenState& state,
                                                   std::string_view id, std::uint64_t delivery);

}  // namespace wendle::app
