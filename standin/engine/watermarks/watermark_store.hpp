// What the engine's watermark work keeps between calls: the analyses of documents (their
// candidates, which are the watermark marks found, and the candidates the user keeps), the seed
// drafts and seeds made from candidates, the similarity searches, the confirmed selections and the
// removal previews awaiting their commit, the AI review plans, and the engine's watermark
// templates. Ids are numbered
// across the engine ("analysis-1", "draft-2", ...), so a run is deterministic.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "kelvor/sidecar/v2/models.pb.h"
#include "standin/engine/watermarks/watermark_marks.hpp"

namespace wendle::standin {

struct WatermarkCandidate {
  std::string id;
  WatermarkMark mark;
};

struct WatermarkAnalysisRecord {
  std::string session_id;
  // The revision analysed; removals are made from it and only while it is current.
  std::string revision_id;
  std::uint64_t model_revision = 0;
  std::vector<std::uint32_t> pages;
  std::vector<WatermarkCandidate> candidates;
  // Moves on by one whenever the kept set changes; selections and keeps name the one they saw.
  std::uint64_t protection_revision = 1;
  std::set<std::string> kept;
};

struct WatermarkSeedRecord {
  std::string analysis_id;
  std::string mode;
  std::vector<std::string> candidate_ids;
  std::uint64_t revision = 1;
};

struct WatermarkSearchRecord {
  std::string analysis_id;
  std::vector<std::string> candidate_ids;
};

struct WatermarkSelectionRecord {
  std::string analysis_id;
  std::vector<std::string> candidate_ids;
  std::string digest;
  std::uint64_t protection_revision = 0;
};

// A removal preview that may still be committed: its candidate lives in the shared candidate
// store under the same preview id.
struct WatermarkRemovalRecord {
  std::string session_id;
  std::string selection_id;
  std::string confirmation_token;
};

struct WatermarkTemplateRecord {
  std::string id;
  std::uint64_t version = 1;
  std::string name;
  kelvor::sidecar::v2::DtoWatermarkStyle style;
};

// An AI review plan: the material frozen for it and what became of its model calls.
struct WatermarkPlanRecord {
  std::string session_id;
  std::string analysis_id;
  std::string revision_id;
  std::string account_id;
  std::string config_id;
  std::uint64_t config_version = 0;
  std::uint64_t pricing_version = 0;
  std::string mode;
  std::vector<std::uint32_t> pages;
  bool vision_supported = false;
  // The model-request body, as the desktop sends it on; its SHA-256, and the digest binding it to
  // the configuration.
  std::string body;
  std::string body_digest;
  std::string request_digest;
  // The model calls Begin handed the material to, and those recorded as failed (never sent again).
  std::set<std::string> begun;
  std::set<std::string> failed;
  std::uint32_t calls_used = 0;
  // The accepted advice, which Begin hands out from then on instead of the material.
  std::optional<kelvor::sidecar::v2::DtoWatermarkAiAdvice> advice;
  std::string billed_request_id;
};

struct WatermarkState {
  // A new id: `prefix` and the next number.
  std::string next_id(const std::string& prefix) { return prefix + std::to_string(++count); }

  std::uint64_t count = 0;
  std::map<std::string, WatermarkAnalysisRecord> analyses;
  std::map<std::string, WatermarkSeedRecord> drafts;
  std::map<std::string, WatermarkSeedRecord> seeds;
  std::map<std::string, WatermarkSearchRecord> searches;
  std::map<std::string, WatermarkSelectionRecord> selections;
  std::map<std::string, WatermarkRemovalRecord> removals;
  std::map<std::string, WatermarkPlanRecord> plans;
  // In the order they were first saved.
  std::vector<WatermarkTemplateRecord> templates;
};

// Any thread: every use holds the one lock.
class WatermarkStore {
 public:
  template <class Use>
  decltype(auto) locked(Use&& use) {
    std::lock_guard lock(mutex_);
    return std::forward<Use>(use)(state_);
  }

 private:
  std::mutex mutex_;
  WatermarkState state_;
};

}  // namespace wendle::standin
