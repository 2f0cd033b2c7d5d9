// The agent's extracts (AgentService's extract methods): each a real PDF of the pages of a
// revision that an agent answer names, kept by session and output id while the engine runs. An
// answer of kind "extract" makes its extract when its task starts, from the answer's selected
// pages, and is told the file's real page count, size and digest; an output id no answer named
// is page 1 of the request's revision. A page preview is the extract's page drawn by poppler.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "kelvor/sidecar/v2/agent.pb.h"
#include "standin/engine/calls/method_table.hpp"
#include "standin/engine/protocol/detailed_refusal.hpp"
#include "standin/engine/sessions/session_store.hpp"

namespace wendle::standin {

// The longer side of a preview page, in pixels.
inline constexpr int kExtractPreviewSide = 1000;

// A PNG picture of exactly `size` bytes (the script's resourceBytes, as a faulty engine might
// send): a transparent pixel whose file is filled up to the size with a private ancillary chunk,
// which readers skip. Below the smallest such file (79 bytes) the first `size` bytes of it, so
// that 8 bytes are the signature alone.
std::string preview_png(std::uint64_t size);

struct AgentExtract {
  std::string revision_id;
  // 1-based pages of the revision, in output order.
  std::vector<std::uint32_t> pages;
  SharedContent pdf;
};

class AgentExtractStore {
 public:
  explicit AgentExtractStore(std::shared_ptr<const SessionStore> sessions)
      : sessions_(std::move(sessions)) {}

  // Makes the extract `output_id` of `pages` of the snapshot's revision (again, when it exists).
  std::expected<AgentExtract, DetailedRefusal> make(
      const kelvor::sidecar::v2::SnapshotRef& snapshot, const std::string& output_id,
      std::vector<std::uint32_t> pages);

  // The extract `output_id`; one no answer made is page 1 of the snapshot's revision.
  std::expected<AgentExtract, DetailedRefusal> find(
      const kelvor::sidecar::v2::SnapshotRef& snapshot, const std::string& output_id);

  // Fills an extract answer's page count, size and digest with its real file's, made now.
  void realise(const kelvor::sidecar::v2::SnapshotRef& snapshot,
               kelvor::sidecar::v2::DtoEditorAgentChatResult2& answer);

 private:
  std::shared_ptr<const SessionStore> sessions_;
  std::mutex mutex_;
  std::map<std::pair<std::string, std::string>, AgentExtract> extracts_;
};

void add_agent_extract_methods(MethodTable& table, std::shared_ptr<AgentExtractStore> extracts);

}  // namespace wendle::standin
