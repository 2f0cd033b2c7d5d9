// The candidates that previews register: a verified document that only a commit makes a real
// revision. Page, editing and layer previews share one store, so preview ids ("preview-1",
// "preview-2", ...) and candidate revision ids ("candidate-1", ...) are unique across the engine
// and a commit can tell a candidate of its own kind from another's.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "standin/engine/sessions/session_store.hpp"

namespace wendle::standin {

// Which preview made a candidate, and so which commit may take it.
enum class CandidateKind { page, text, unicode, layer, watermark };

struct Candidate {
  std::string preview_id;
  std::string candidate_revision_id;
  std::string session_id;
  // The revision the preview was made on; a commit takes the candidate only while it is current.
  std::string base_revision_id;
  CandidateKind kind = CandidateKind::page;
  // The kind of edit, as the page history names it ("rotate", "reorder", "delete", ...).
  std::string action;
  KeptRevision revision;
};

class CandidateStore {
 public:
  // Registers a candidate, giving it the next preview id and candidate revision id (the ones in
  // `candidate` are ignored), and answers it as registered.
  Candidate add(Candidate candidate);

  // The candidate of `session_id` registered under `preview_id`; none for another session's.
  std::optional<Candidate> find(const std::string& session_id, const std::string& preview_id) const;

 private:
  mutable std::mutex mutex_;
  std::uint64_t count_ = 0;
  std::map<std::string, Candidate> candidates_;
  // The candidate document of each session's latest preview, marked as worked on.
  std::map<std::string, SharedContent> latest_by_session_;
};

}  // namespace wendle::standin
