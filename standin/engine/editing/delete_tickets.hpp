// The confirmation tickets of source deletions: PrepareSourceDelete issues one per prepared
// deletion, CommitSourceDelete redeems it. A ticket is a random id (a caller cannot make one up),
// fixes what is deleted (session, revision, page, source), lives a fixed time, and is used once.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace wendle::standin {

// How long a ticket lives.
inline constexpr std::chrono::seconds kDeleteTicketLifetime{300};

struct DeleteTicket {
  std::string session_id;
  std::string revision_id;
  std::uint32_t page = 0;
  std::string source_id;
  std::chrono::steady_clock::time_point expires;
};

enum class TicketProblem { unknown, expired };

class DeleteTicketStore {
 public:
  // Keeps `ticket` under a new random id and answers the id; none when no random id can be made.
  std::optional<std::string> issue(DeleteTicket ticket);

  // The ticket `id` of `session_id`; unknown for another session's, expired (and forgotten) once
  // its time is up.
  std::expected<DeleteTicket, TicketProblem> find(const std::string& session_id,
                                                  const std::string& id);

  // Forgets the ticket once its deletion is done.
  void redeem(const std::string& id);

 private:
  std::mutex mutex_;
  std::map<std::string, DeleteTicket> tickets_;
};

}  // namespace wendle::standin
