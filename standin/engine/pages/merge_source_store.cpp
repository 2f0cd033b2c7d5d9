/*
 * Keeps each session's staged merge files in one map, under a mutex that every method holds for
 * its whole run. `stage` issues the ids that `remove` and `find` later look up within the same
 * session.
 */
#include "standin/engine/pages/merge_source_store.hpp"

#include <algorithm>

namespace wendle::standin {

StagingResult MergeSourceStore::stage(const std::string& session_id, std::vector<StagedFile> files,
                                      bool reset) {
  std::lock_guard lock(mutex_);
  auto& sources = sessions_[session_id];
  if (reset) sources.clear();
  StagingResult result;
  for (StagedFile& file : files) {
    // `sources` grows as the loop runs, so a path given twice in one call is caught as well: a, a,
    // b adds two and skips one.
    bool staged = std::ranges::any_of(
        sources, [&](const MergeSource& source) { return source.path == file.path; });
    if (staged) {
      result.skipped_duplicates.push_back(std::move(file.name));
      continue;
    }
    // The counter is shared by all sessions and never goes back, even on `reset`, so an old id
    // cannot name a newer source.
    MergeSource source{"merge-source-" + std::to_string(++count_), std::move(file.path),
                       std::move(file.name), file.page_count, std::move(file.content)};
    sources.push_back(source);
    result.added.push_back(std::move(source));
  }
  return result;
}

bool MergeSourceStore::remove(const std::string& session_id, const std::string& source_id) {
  std::lock_guard lock(mutex_);
  auto found = sessions_.find(session_id);
  if (found == sessions_.end()) return false;
  return std::erase_if(found->second, [&](const MergeSource& source) {
           return source.source_id == source_id;
         }) > 0;
}

std::optional<MergeSource> MergeSourceStore::find(const std::string& session_id,
                                                  const std::string& source_id) const {
  std::lock_guard lock(mutex_);
  auto found = sessions_.find(session_id);
  if (found == sessions_.end()) return std::nullopt;
  for (const MergeSource& source : found->second) {
    if (source.source_id == source_id) return source;
  }
  return std::nullopt;
}

}  // namespace wendle::standin
