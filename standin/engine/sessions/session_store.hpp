// The engine's editing sessions: each is a document with a chain of immutable artifact revisions
// and a model revision that grows with every change. Ids are handed out in order ("session-1",
// "document-1", "revision-1-1", ...), so a run is deterministic.
//
// The revisions a session has made form its history: a change made on the current revision drops
// the steps that were undone after it and becomes the newest step; undo and redo move the current
// revision back and forth along the steps without making new revisions. Every change, undo and
// redo included, counts as a model revision.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "kelvor/sidecar/v2/sessions.pb.h"
#include "standin/engine/sessions/artifact_content.hpp"

namespace wendle::standin {

// One revision a session keeps.
struct KeptRevision {
  SharedContent content;
  std::uint32_t page_count = 0;
};

// The session after a change, undo or redo: its summary, whether its history can go back or on
// from there, and the kind of edit the step that was made, undone or redone holds.
struct HistoryStep {
  kelvor::sidecar::v2::SessionSummary summary;
  bool can_undo = false;
  bool can_redo = false;
  std::string action;
};

// Why a change, undo or redo did not happen.
struct StepRefusal {
  enum class Reason { revision_conflict, nothing_to_restore };
  Reason reason;
  std::string current_revision;
};

enum class HistoryDirection { undo, redo };

class SessionStore {
 public:
  // Opens a session on `content` for the changing call `request_id`. The same request id opens no
  // second session: it gives the summary of the session it opened, or none when it came with
  // another `source` (the text the call was made for, e.g. the file's path).
  std::optional<kelvor::sidecar::v2::SessionSummary> open(const std::string& request_id,
                                                          const std::string& source,
                                                          SharedContent content,
                                                          std::uint32_t page_count);

  // Whether a session was opened for the changing call `request_id` (whose repeat then reads
  // nothing: `open` answers from the first).
  bool opened(const std::string& request_id) const;

  std::optional<kelvor::sidecar::v2::SessionSummary> summary(const std::string& session_id) const;

  // What the session was opened from (the `source` of `open`: a file's path); empty for a
  // session it does not know.
  std::string source(const std::string& session_id) const;

  // A change made on `base_revision` whose new bytes are `content`, of `page_count` pages; `action`
  // is the kind of edit ("rotate", ...). The session must exist; `base_revision` must be the
  // current one.
  std::expected<HistoryStep, StepRefusal> commit_revision(const std::string& session_id,
                                                          const std::string& base_revision,
                                                          KeptRevision revision,
                                                          std::string action);

  // Undo or redo from `base_revision`, which must be the current one. The session must exist.
  std::expected<HistoryStep, StepRefusal> restore(const std::string& session_id,
                                                  const std::string& base_revision,
                                                  HistoryDirection direction);

  // The bytes of one revision of a session; none when either is unknown.
  SharedContent revision(const std::string& session_id, const std::string& revision_id) const;
  // The same with the revision's page count.
  std::optional<KeptRevision> kept(const std::string& session_id,
                                   const std::string& revision_id) const;

 private:
  struct Step {
    std::string revision_id;
    std::string action;  // the edit that made it; empty for the opened document
  };
  struct Session {
    kelvor::sidecar::v2::SessionSummary summary;
    std::string source;
    std::uint64_t revision_count = 1;
    std::map<std::string, KeptRevision> revisions;
    std::vector<Step> history;
    std::size_t position = 0;  // the current step
    // The bytes of the current step and of the steps undo and redo reach from it, marked as
    // worked on.
    std::vector<SharedContent> warm;
  };
  struct Opened {
    std::string source;
    std::string session_id;
  };

  // Makes `revision` the newest step after the current one; the mutex is held.
  HistoryStep add_step(const std::string& session_id, Session& session, KeptRevision revision,
                       std::string action);
  // The session's summary moved to the step at `position`; the mutex is held.
  static void move_to(Session& session, std::size_t position);
  // Marks the bytes of the current step and of its neighbours in the history as worked on, and
  // takes back the marks of those that no longer are (their readers are made ready once the mutex
  // is let go). The mutex is held.
  static void keep_warm(Session& session);
  // Makes the readers of `contents` ready; the mutex is not held.
  static void make_ready(const std::vector<SharedContent>& contents);

  mutable std::mutex mutex_;
  std::uint64_t session_count_ = 0;
  std::map<std::string, Session> sessions_;
  std::map<std::string, Opened> opened_by_request_;
};

}  // namespace wendle::standin
