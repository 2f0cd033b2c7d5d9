#include "app/states/image_import_locks.hpp"

#include <utility>

namespace wendle::app {

ImageImportLocks::Hold::Hold(ImageImportLocks& locks, std::string digest)
    : locks_(locks), digest_(std::move(digest)) {
  {
    std::lock_guard table(locks_.table_mutex_);
    auto& entry = locks_.entries_[digest_];
    if (!entry) entry = std::make_unique<Entry>();
    ++entry->users;
    entry_ = entry.get();
  }
  // Waited for outside the table lock, so that other digests go on meanwhile.
  entry_->mutex.lock();
}

ImageImportLocks::Hold::~Hold() {
  entry_->mutex.unlock();
  std::lock_guard table(locks_.table_mutex_);
  if (--entry_->users == 0) locks_.entries_.erase(digest_);
}

}  // namespace wendle::app
