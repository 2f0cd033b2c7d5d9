// The engine's editing sessions: each is a document with a chain of immutable artifact revisions
// and a model revision that grows with every change. Ids are handed out in order ("session-1",
// "document-1", "revision-1-1", ...), so a run is deterministic.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "kelvor/sidecar/v2/sessions.pb.h"
#include "standin/engine/artifact_content.hpp"

namespace wendle::standin {

class SessionStore {
 public:
  // Opens a session on `content` for the changing call `request_id`. The same request id opens no
  // second session: it gives the summary of the session it opened, or none when it came with
  // another `source` (the text the call was made for, e.g. the file's path).
  std::optional<kelvor::sidecar::v2::SessionSummary> open(const std::string& request_id,
                                                          const std::string& source,
                                                          SharedContent content,
                                                          std::uint32_t page_count);

  std::optional<kelvor::sidecar::v2::SessionSummary> summary(const std::string& session_id) const;

  // The change of a commit: a new artifact revision (the current one with a line appended) and the
  // next model revision. The session must exist.
  kelvor::sidecar::v2::SessionSummary commit(const std::string& session_id);

  // The bytes of one revision of a session; none when either is unknown.
  SharedContent revision(const std::string& session_id, const std::string& revision_id) const;

 private:
  struct Session {
    kelvor::sidecar::v2::SessionSummary summary;
    SharedContent original;
    std::string appended;  // the lines of all commits so far
    std::uint64_t revision_count = 1;
    std::map<std::string, SharedContent> revisions;
  };
  struct Opened {
    std::string source;
    std::string session_id;
  };

  mutable std::mutex mutex_;
  std::uint64_t session_count_ = 0;
  std::map<std::string, Session> sessions_;
  std::map<std::string, Opened> opened_by_request_;
};

// The number of pages a PDF's bytes declare (objects of type /Page), at least 1.
std::uint32_t count_pdf_pages(std::string_view bytes);

}  // namespace wendle::standin
