// The PDF files staged for merging, per session: once imported, a source is known by the id the
// engine issued ("merge-source-1", ...) with its file's name, page count and bytes.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "standin/engine/sessions/artifact_content.hpp"

namespace wendle::standin {

struct MergeSource {
  std::string source_id;
  std::string path;  // what duplicates are recognised by; never sent back
  std::string name;  // the file's name
  std::uint32_t page_count = 0;
  SharedContent content;
};

// A source that `stage` is asked to add.
struct StagedFile {
  std::string path;
  std::string name;
  std::uint32_t page_count = 0;
  SharedContent content;
};

struct StagingResult {
  std::vector<MergeSource> added;
  // The names of the files that were staged already (or twice in one import), in request order.
  std::vector<std::string> skipped_duplicates;
};

class MergeSourceStore {
 public:
  // Stages `files` for `session_id` in order, after dropping the session's sources first when
  // `reset`; a file whose path is staged already is skipped.
  StagingResult stage(const std::string& session_id, std::vector<StagedFile> files, bool reset);

  // Releases a source; false when the session has no such source.
  bool remove(const std::string& session_id, const std::string& source_id);

  std::optional<MergeSource> find(const std::string& session_id,
                                  const std::string& source_id) const;

 private:
  mutable std::mutex mutex_;
  std::uint64_t count_ = 0;
  // Per session, its sources in the order they were staged.
  std::map<std::string, std::vector<MergeSource>> sessions_;
};

}  // namespace wendle::standin
