// Which candidate revision each preview produced, so that the preview's PDF can be found again
// when the front end asks for it.
#pragma once

#include <compare>
#include <cstddef>
#include <map>
#include <optional>
#include <shared_mutex>
#include <string>

namespace wendle::editor::sidecar {

struct PreviewKey {
  std::string session_id;
  std::string preview_id;

  auto operator<=>(const PreviewKey&) const = default;
};

struct PreviewCandidate {
  std::string session_id;
  // The revision the previewing request was made against.
  std::string base_revision_id;
  // The preview's own revision, "candidateArtifactRevisionId" of its reply.
  std::string candidate_revision_id;

  bool operator==(const PreviewCandidate&) const = default;
};

// At most kCapacity entries; nothing records age or use, so a full table gives up whichever entry
// comes first in key order. Any thread; each member takes the table's lock for a lookup or an
// insert only.
class PreviewCandidateCache {
 public:
  static constexpr std::size_t kCapacity = 1024;

  // Inserts or replaces the entry of `key`. A full table first gives up one entry, also when
  // `key` is already there.
  void remember(PreviewKey key, PreviewCandidate candidate);

  [[nodiscard]] std::optional<PreviewCandidate> find(const PreviewKey& key) const;

  [[nodiscard]] std::size_t size() const;

 private:
  mutable std::shared_mutex lock_;
  std::map<PreviewKey, PreviewCandidate> entries_;
};

}  // namespace wendle::editor::sidecar
