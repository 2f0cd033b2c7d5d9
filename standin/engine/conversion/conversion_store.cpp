/*
 * Keeps conversions and imported styles in maps guarded by one mutex, and runs each conversion's
 * work on its own thread. A cancel flag shared by the entry and its thread links the two: the work
 * is handed it to watch, and update refuses changes once it is set. Readers get copies, so nothing
 * outside holds a reference into the maps.
 */
#include "standin/engine/conversion/conversion_store.hpp"

#include <algorithm>

namespace wendle::standin {

namespace v2 = kelvor::sidecar::v2;

ConversionStore::~ConversionStore() {
  std::vector<std::jthread> work;
  {
    std::lock_guard lock(mutex_);
    // All flags are set before the first join, so the threads can wind down side by side rather
    // than one after another.
    for (auto& [key, entry] : conversions_) entry.cancelled->store(true);
    work = std::move(work_);
  }
  // The threads are joined here, with the lock given up: their last updates take it.
  work.clear();
}

void ConversionStore::start(const std::string& session_id,
                            v2::DtoEditorAgentChatResultWordTask record,
                            std::function<void(const std::atomic<bool>&)> work) {
  auto cancelled = std::make_shared<std::atomic<bool>>(false);
  std::lock_guard lock(mutex_);
  // The key needs the record's task id, so it is built before the record is moved into the entry.
  const Key key{session_id, record.task_id()};
  conversions_[key] = Entry{Conversion{std::move(record), nullptr}, cancelled};
  // The entry is in place before its thread starts, so the work's first update finds it. The
  // thread holds its own share of the flag.
  work_.emplace_back([work = std::move(work), cancelled] { work(*cancelled); });
}

bool ConversionStore::update(const std::string& session_id, const std::string& conversion_id,
                             const std::function<void(Conversion&)>& change) {
  std::lock_guard lock(mutex_);
  auto found = conversions_.find({session_id, conversion_id});
  // cancel sets the flag under this same lock, so no update changes a record once its cancel has
  // returned.
  if (found == conversions_.end() || found->second.cancelled->load()) return false;
  change(found->second.conversion);
  return true;
}

std::optional<Conversion> ConversionStore::find(const std::string& session_id,
                                                const std::string& conversion_id) const {
  std::lock_guard lock(mutex_);
  auto found = conversions_.find({session_id, conversion_id});
  if (found == conversions_.end()) return std::nullopt;
  return found->second.conversion;
}

std::optional<v2::DtoEditorAgentChatResultWordTask> ConversionStore::cancel(
    const std::string& session_id, const std::string& conversion_id) {
  std::lock_guard lock(mutex_);
  auto found = conversions_.find({session_id, conversion_id});
  if (found == conversions_.end()) return std::nullopt;
  found->second.cancelled->store(true);
  Conversion& conversion = found->second.conversion;
  auto& record = conversion.record;
  // Work that had finished keeps "generated"; anything earlier becomes "failed".
  const bool generated = record.generation() == "generated";
  record.set_stage("cancelled");
  if (!generated) record.set_generation("failed");
  // Files already saved stay listed; the others are withdrawn.
  auto* files = record.mutable_files()->mutable_items();
  files->erase(std::remove_if(files->begin(), files->end(),
                              [](const auto& file) { return file.export_status() != "succeeded"; }),
               files->end());
  // The content is dropped only when no saved file is left in the list.
  if (files->empty()) conversion.file = nullptr;
  return record;
}

void ConversionStore::keep_style(const std::string& session_id, const std::string& style_id,
                                 std::string styles) {
  std::lock_guard lock(mutex_);
  styles_[{session_id, style_id}] = std::move(styles);
}

std::optional<std::string> ConversionStore::style(const std::string& session_id,
                                                  const std::string& style_id) const {
  std::lock_guard lock(mutex_);
  auto found = styles_.find({session_id, style_id});
  if (found == styles_.end()) return std::nullopt;
  return found->second;
}

}  // namespace wendle::standin
