// The Word conversions of the engine's sessions, by session and conversion id, while the engine
// runs: each one's record as it stands (the stage its work has reached, its file once made, its
// export status), the flag that stops its work, and the thread the work runs on; and the style
// references imported into each session. Destroying the store stops every conversion still at
// work and waits for it.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "kelvor/sidecar/v2/models.pb.h"
#include "standin/engine/sessions/artifact_content.hpp"

namespace wendle::standin {

struct Conversion {
  kelvor::sidecar::v2::DtoEditorAgentChatResultWordTask record;
  // The Word file, once the conversion is ready.
  SharedContent file;
};

class ConversionStore {
 public:
  ConversionStore() = default;
  ConversionStore(const ConversionStore&) = delete;
  ConversionStore& operator=(const ConversionStore&) = delete;
  ~ConversionStore();

  // Keeps the conversion of `record` and runs `work` on a thread of its own; `work` is told when
  // the conversion is cancelled.
  void start(const std::string& session_id,
             kelvor::sidecar::v2::DtoEditorAgentChatResultWordTask record,
             std::function<void(const std::atomic<bool>& cancelled)> work);

  // Changes the conversion, unless it was cancelled; false then, or for one it does not know.
  bool update(const std::string& session_id, const std::string& conversion_id,
              const std::function<void(Conversion&)>& change);

  std::optional<Conversion> find(const std::string& session_id,
                                 const std::string& conversion_id) const;

  // Stops the conversion's work and withdraws its files not exported: the record, now at stage
  // "cancelled"; none for a conversion it does not know.
  std::optional<kelvor::sidecar::v2::DtoEditorAgentChatResultWordTask> cancel(
      const std::string& session_id, const std::string& conversion_id);

  void keep_style(const std::string& session_id, const std::string& style_id, std::string styles);
  std::optional<std::string> style(const std::string& session_id,
                                   const std::string& style_id) const;

 private:
  using Key = std::pair<std::string, std::string>;
  struct Entry {
    Conversion conversion;
    std::shared_ptr<std::atomic<bool>> cancelled;
  };

  mutable std::mutex mutex_;
  std::map<Key, Entry> conversions_;
  std::map<Key, std::string> styles_;
  std::vector<std::jthread> work_;
};

}  // namespace wendle::standin
