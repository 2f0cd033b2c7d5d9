/*
 * Guards an ordered map with a reader-writer lock: remember takes it exclusively, while find and
 * size share it and can run side by side.
 */
#include "editor/sidecar/preview_candidate_cache.hpp"

#include <mutex>
#include <utility>

namespace wendle::editor::sidecar {

void PreviewCandidateCache::remember(PreviewKey key, PreviewCandidate candidate) {
  std::unique_lock lock{lock_};
  if (entries_.size() >= kCapacity) entries_.erase(entries_.begin());
  entries_.insert_or_assign(std::move(key), std::move(candidate));
}

std::optional<PreviewCandidate> PreviewCandidateCache::find(const PreviewKey& key) const {
  std::shared_lock lock{lock_};
  auto entry = entries_.find(key);
  if (entry == entries_.end()) return std::nullopt;
  // Copied while the lock is held, since a later remember may erase the entry.
  return entry->second;
}

std::size_t PreviewCandidateCache::size() const {
  std::shared_lock lock{lock_};
  return entries_.size();
}

}  // namespace wendle::editor::sidecar
