#include "standin/engine/sessions/candidate_store.hpp"

namespace wendle::standin {

Candidate CandidateStore::add(Candidate candidate) {
  std::lock_guard lock(mutex_);
  std::string number = std::to_string(++count_);
  candidate.preview_id = "preview-" + number;
  candidate.candidate_revision_id = "candidate-" + number;
  candidates_.emplace(candidate.preview_id, candidate);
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
