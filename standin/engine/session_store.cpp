/*
 * Keeps editing sessions in memory and answers with summaries of them. Opening stores the content
 * as the first revision of a new session and remembers the request id; each commit then derives a
 * further revision, which readers fetch by session and revision id. One mutex guards the maps, and
 * results leave as copies or shared pointers, so callers can use them after it is released. A
 * separate scan counts pages in a PDF's raw bytes.
 */
#include "standin/engine/session_store.hpp"

#include <cctype>

namespace wendle::standin {

namespace v2 = kelvor::sidecar::v2;

std::optional<v2::SessionSummary> SessionStore::open(const std::string& request_id,
                                                     const std::string& source,
                                                     SharedContent content,
                                                     std::uint32_t page_count) {
  std::lock_guard lock(mutex_);
  if (auto earlier = opened_by_request_.find(request_id); earlier != opened_by_request_.end()) {
    if (earlier->second.source != source) return std::nullopt;
    // A repeated request gets the session's present summary, so commits made since the opening
    // show in it.
    return sessions_.at(earlier->second.session_id).summary;
  }
  std::string number = std::to_string(++session_count_);
  Session session;
  session.summary.set_session_id("session-" + number);
  session.summary.set_document_id("document-" + number);
  session.summary.set_artifact_revision_id("revision-" + number + "-1");
  session.summary.set_page_count(page_count);
  session.summary.set_file_size(content->size());
  session.summary.set_model_revision(1);
  session.revisions.emplace(session.summary.artifact_revision_id(), content);
  session.original = std::move(content);
  // Copied out first, because the session is moved into the map below.
  v2::SessionSummary summary = session.summary;
  opened_by_request_.emplace(request_id, Opened{source, summary.session_id()});
  sessions_.emplace(summary.session_id(), std::move(session));
  return summary;
}

std::optional<v2::SessionSummary> SessionStore::summary(const std::string& session_id) const {
  std::lock_guard lock(mutex_);
  auto found = sessions_.find(session_id);
  if (found == sessions_.end()) return std::nullopt;
  return found->second.summary;
}

v2::SessionSummary SessionStore::commit(const std::string& session_id) {
  std::lock_guard lock(mutex_);
  Session& session = sessions_.at(session_id);
  // The count starts at 1 for the opened document, so the first commit on "session-1" makes number
  // 2: the id becomes "revision-1-2" while the appended line says commit 1.
  std::uint64_t number = ++session.revision_count;
  // A comment line after the end of the file: a PDF reader still reads the document, and every
  // revision has bytes (and a digest) of its own.
  session.appended += "% kelvor stand-in commit " + std::to_string(number - 1) + "\n";
  // Built from the original plus the text of all commits, not from the previous revision, so a
  // read passes through one appended layer however many commits there were.
  SharedContent content = appended_content(session.original, session.appended);
  std::string revision_id =
      "revision-" + session_id.substr(session_id.find('-') + 1) + "-" + std::to_string(number);
  session.summary.set_artifact_revision_id(revision_id);
  session.summary.set_file_size(content->size());
  session.summary.set_model_revision(session.summary.model_revision() + 1);
  session.revisions.emplace(revision_id, std::move(content));
  return session.summary;
}

SharedContent SessionStore::revision(const std::string& session_id,
                                     const std::string& revision_id) const {
  std::lock_guard lock(mutex_);
  auto session = sessions_.find(session_id);
  if (session == sessions_.end()) return nullptr;
  auto found = session->second.revisions.find(revision_id);
  return found == session->second.revisions.end() ? nullptr : found->second;
}

std::uint32_t count_pdf_pages(std::string_view bytes) {
  std::uint32_t pages = 0;
  for (std::size_t at = bytes.find("/Type"); at != std::string_view::npos;
       at = bytes.find("/Type", at + 5)) {
    std::size_t next = at + 5;
    while (next < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[next]))) ++next;
    if (bytes.substr(next, 5) != "/Page") continue;
    std::size_t after = next + 5;
    // A letter or digit here means a longer name: "/Type /Pages", a node of the page tree, is not
    // counted, while "/Type/Page>>" is.
    if (after < bytes.size() && std::isalnum(static_cast<unsigned char>(bytes[after]))) continue;
    ++pages;
  }
  // Page objects inside compressed streams don't show up in a plain text search, so finding none
  // gives 1 rather than 0.
  return pages == 0 ? 1 : pages;
}

}  // namespace wendle::standin
