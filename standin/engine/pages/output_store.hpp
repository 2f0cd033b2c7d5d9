// The documents that page outputs and merges prepare, kept by output id ("output-1", ...) for the
// resource reads that fetch them afterwards. They never become revisions of their session.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "standin/engine/sessions/artifact_content.hpp"

namespace wendle::standin {

struct PreparedOutput {
  std::string output_id;
  std::string session_id;
  SharedContent content;
  std::uint32_t page_count = 0;
};

class OutputStore {
 public:
  // Keeps a prepared document of `session_id` under the next output id and answers it.
  PreparedOutput add(std::string session_id, SharedContent content, std::uint32_t page_count);

  // The output of `session_id` kept under `output_id`; none for another session's.
  std::optional<PreparedOutput> find(const std::string& session_id,
                                     const std::string& output_id) const;

 private:
  mutable std::mutex mutex_;
  std::uint64_t count_ = 0;
  std::map<std::string, PreparedOutput> outputs_;
};

}  // namespace wendle::standin
