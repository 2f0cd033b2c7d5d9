// One lock per image digest, so that imports of the same bytes run one at a time in this process:
// an import that fails and takes back the library file it created can never remove a file that
// another import of the same image has just answered with. Imports of different images do not
// wait for each other. An entry lives only while some import holds or awaits it.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace wendle::app {

class ImageImportLocks {
  struct Entry {
    std::mutex mutex;
    std::size_t users = 0;  // holders and waiters
  };

 public:
  // Owns the digest's lock until dropped.
  class Hold {
   public:
    Hold(ImageImportLocks& locks, std::string digest);
    ~Hold();
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

   private:
    ImageImportLocks& locks_;
    std::string digest_;
    Entry* entry_;
  };

  // Blocks while another import of `digest` holds it.
  [[nodiscard]] Hold hold(std::string digest) { return Hold(*this, std::move(digest)); }

 private:
  std::mutex table_mutex_;
  std::map<std::string, std::unique_ptr<Entry>> entries_;
};

}  // namespace wendle::app
