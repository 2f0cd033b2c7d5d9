/*
 * Keeps each session's revisions in a map and its undo history as a list of steps with a current
 * position. Opening creates step 0, a commit adds a step after the current one, and undo or redo
 * only moves the position; the summary is then rewritten from the step reached. A changing call
 * names the revision it was based on and is refused if that is no longer current. The helpers that
 * add a step, move or update the warm set expect the mutex to be held already.
 */
#include "standin/engine/sessions/session_store.hpp"

#include <algorithm>

namespace wendle::standin {

namespace v2 = kelvor::sidecar::v2;

std::optional<v2::SessionSummary> SessionStore::open(const std::string& request_id,
                                                     const std::string& source,
                                                     SharedContent content,
                                                     std::uint32_t page_count) {
  std::lock_guard lock(mutex_);
  if (auto earlier = opened_by_request_.find(request_id); earlier != opened_by_request_.end()) {
    if (earlier->second.source != source) return std::nullopt;
    // This is the session as it stands now, with later commits and undos, not as it was when
    // opened.
    return sessions_.at(earlier->second.session_id).summary;
  }
  std::string number = std::to_string(++session_count_);
  Session session;
  session.source = source;
  session.summary.set_session_id("session-" + number);
  session.summary.set_document_id("document-" + number);
  session.summary.set_artifact_revision_id("revision-" + number + "-1");
  session.summary.set_page_count(page_count);
  session.summary.set_file_size(content->size());
  session.summary.set_model_revision(1);
  session.revisions.emplace(session.summary.artifact_revision_id(),
                            KeptRevision{std::move(content), page_count});
  // Step 0 has no action, since no edit led to it; it can't be undone, so the empty text is never
  // reported.
  session.history.push_back(Step{session.summary.artifact_revision_id(), {}});
  // The document was just read: its reader is ready.
  keep_warm(session);
  // Taken before the session is moved into the map, and used for both keys below.
  v2::SessionSummary summary = session.summary;
  opened_by_request_.emplace(request_id, Opened{source, summary.session_id()});
  sessions_.emplace(summary.session_id(), std::move(session));
  return summary;
}

bool SessionStore::opened(const std::string& request_id) const {
  std::lock_guard lock(mutex_);
  return opened_by_request_.contains(request_id);
}

std::optional<v2::SessionSummary> SessionStore::summary(const std::string& session_id) const {
  std::lock_guard lock(mutex_);
  auto found = sessions_.find(session_id);
  if (found == sessions_.end()) return std::nullopt;
  return found->second.summary;
}

std::string SessionStore::source(const std::string& session_id) const {
  std::lock_guard lock(mutex_);
  auto found = sessions_.find(session_id);
  return found == sessions_.end() ? std::string() : found->second.source;
}

std::expected<HistoryStep, StepRefusal> SessionStore::commit_revision(
    const std::string& session_id, const std::string& base_revision, KeptRevision revision,
    std::string action) {
  std::lock_guard lock(mutex_);
  Session& session = sessions_.at(session_id);
  const std::string& current = session.summary.artifact_revision_id();
  // Compared under the same lock that adds the step, so of two commits based on one revision the
  // first succeeds and the second gets a conflict.
  if (current != base_revision) {
    return std::unexpected(StepRefusal{StepRefusal::Reason::revision_conflict, current});
  }
  return add_step(session_id, session, std::move(revision), std::move(action));
}

std::expected<HistoryStep, StepRefusal> SessionStore::restore(const std::string& session_id,
                                                              const std::string& base_revision,
                                                              HistoryDirection direction) {
  std::unique_lock lock(mutex_);
  Session& session = sessions_.at(session_id);
  const std::string& current = session.summary.artifact_revision_id();
  if (current != base_revision) {
    return std::unexpected(StepRefusal{StepRefusal::Reason::revision_conflict, current});
  }
  bool undo = direction == HistoryDirection::undo;
  // Undo needs a step before the current one, redo a step after it. With 3 steps and position 2,
  // redo is refused because 2 + 1 reaches the size, while undo goes to position 1.
  if (undo ? session.position == 0 : session.position + 1 >= session.history.size()) {
    return std::unexpected(StepRefusal{StepRefusal::Reason::nothing_to_restore, current});
  }
  // Undo names the edit it takes back (the current step's), redo the edit it makes again.
  std::string action = session.history[undo ? session.position : session.position + 1].action;
  // The action had to be read first, as this changes the position that selects it.
  move_to(session, undo ? session.position - 1 : session.position + 1);
  HistoryStep step{session.summary, session.position > 0,
                   session.position + 1 < session.history.size(), std::move(action)};
  // The copied list shares ownership of the contents, so they stay alive after the lock is
  // released even if another call replaces the session's warm set.
  const auto warm = session.warm;
  // Readying a reader may take time, and other sessions' calls should not wait on the mutex for
  // it.
  lock.unlock();
  make_ready(warm);
  return step;
}

SharedContent SessionStore::revision(const std::string& session_id,
                                     const std::string& revision_id) const {
  // `kept` takes the mutex itself, so it is not locked here as well.
  auto found = kept(session_id, revision_id);
  return found ? found->content : nullptr;
}

std::optional<KeptRevision> SessionStore::kept(const std::string& session_id,
                                               const std::string& revision_id) const {
  std::lock_guard lock(mutex_);
  auto session = sessions_.find(session_id);
  if (session == sessions_.end()) return std::nullopt;
  auto found = session->second.revisions.find(revision_id);
  if (found == session->second.revisions.end()) return std::nullopt;
  return found->second;
}

// Makes a revision the current step. It must be in the map before `move_to` looks it up there.
// With steps 0 to 3 and position 1, steps 2 and 3 are dropped and the new one becomes step 2. The
// dropped revisions stay in the map and can still be read by id, and since the count only grows,
// their ids are not given out again.
HistoryStep SessionStore::add_step(const std::string& session_id, Session& session,
                                   KeptRevision revision, std::string action) {
  std::string revision_id = "revision-" + session_id.substr(session_id.find('-') + 1) + "-" +
                            std::to_string(++session.revision_count);
  session.revisions.emplace(revision_id, std::move(revision));
  // The undone steps after the current one can no longer be redone.
  session.history.resize(session.position + 1);
  session.history.push_back(Step{revision_id, action});
  move_to(session, session.history.size() - 1);
  // The new step is the last and has one before it, so it can be undone and there is nothing to
  // redo.
  return HistoryStep{session.summary, true, false, std::move(action)};
}

// Makes `position`, which must be a valid index of the history, the current step and brings the
// summary in line with it.
void SessionStore::move_to(Session& session, std::size_t position) {
  session.position = position;
  keep_warm(session);
  const std::string& revision_id = session.history[position].revision_id;
  const KeptRevision& kept = session.revisions.at(revision_id);
  session.summary.set_artifact_revision_id(revision_id);
  session.summary.set_page_count(kept.page_count);
  session.summary.set_file_size(kept.content->size());
  // Grows on undo and redo too: going back restores an earlier artifact revision id, but under a
  // new model revision, so the change can be told from the earlier state.
  session.summary.set_model_revision(session.summary.model_revision() + 1);
}

void SessionStore::keep_warm(Session& session) {
  std::vector<SharedContent> warm;
  // The window is the current step and its neighbours, cut off at both ends: position 2 of 5 steps
  // gives 1 to 3, position 0 of 1 gives only 0.
  const std::size_t from = session.position > 0 ? session.position - 1 : 0;
  const std::size_t to = std::min(session.position + 2, session.history.size());
  for (std::size_t at = from; at < to; ++at) {
    warm.push_back(session.revisions.at(session.history[at].revision_id).content);
  }
  // Marked before the old marks are taken back, so that bytes staying warm never look idle.
  for (const SharedContent& content : warm) content->mark_worked_on();
  // The old list, not the history, says what to unmark, so steps just dropped from the history
  // lose their marks too.
  for (const SharedContent& content : session.warm) content->unmark_worked_on();
  session.warm = std::move(warm);
}

// Touches no session state, so it can run without the mutex; the caller's list keeps the contents
// alive meanwhile.
void SessionStore::make_ready(const std::vector<SharedContent>& contents) {
  for (const SharedContent& content : contents) content->make_reading_ready();
}

}  // namespace wendle::standin
