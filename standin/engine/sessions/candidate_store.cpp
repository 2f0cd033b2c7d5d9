#include "standin/engine/sessions/candidate_store.hpp"

namespace wendle::standin {

Candidate CandidateStore::add(Candidate candidate) {
  std::lock_guard lock(mutex_);
  std::string number = std::to_string(++count_);
  candidate.preview_id = "preview-" + number;
  candidate.candidate_revision_id = "candidate-" + number;
  candidates_.emplace(candidate.preview_id, candidate);
  // The session's latest preview is the one a commit takes next: its document stays ready to
  // read, the one it replaces may let its readers go.
  SharedContent& latest = latest_by_session_[candidate.session_id];
  if (latest) latest->unmark_worked_on();
  latest = candidate.revision.content;
  if (latest) latest->mark_worked_on();
  return candidate;
}

std::optional<Candidate> CandidateStore::find(const std::string& session_id,
                                              const std::string& preview_id) const {
  std::lock_guard lock(mutex_);
  auto found = candidates_.find(preview_id);
  if (found == candidates_.end() || found->second.session_id != session_id) return std::nullopt;
  return found->second;
}

}  // namespace wendle::standin
