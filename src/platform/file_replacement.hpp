// Replacing a file whole: the new content goes to a temporary file beside the target, is flushed
// to storage and only then renamed over the target, so that the target holds either its old
// content or all of the new, never part of it. The new file keeps the permissions of the one it
// replaces: saving a file that only its owner may read leaves it so. Dropping a replacement at
// any step closes and removes its temporary file. Blocking file work: worker threads only.
#pragma once

#include <filesystem>
#include <utility>

#include "base/result.hpp"
#include "platform/temp_file_guard.hpp"

namespace wendle::platform {

class FileReplacement {
 public:
  // Creates the temporary file `temp_path`, which must lie in the target's folder (a rename
  // cannot leave its file system), as create_temp_file does. Errors: the system's text.
  [[nodiscard]] static base::Result<FileReplacement> begin(std::filesystem::path target,
                                                           std::filesystem::path temp_path);

  // The temporary file, open for writing the new content; -1 once finish_writing has run.
  int fd() const { return file_.fd.get(); }

  // Gives the written file the permissions of the file it is to replace (take_permissions_of,
  // looked at now), flushes it to storage and closes it. Errors: the system's text of the flush
  // or the close.
  [[nodiscard]] base::Result<> finish_writing();

  // Renames the finished file over the target (a link there is replaced, not followed) and makes
  // the new name durable. Errors: the system's text of the failed rename; the target is then as
  // it was.
  [[nodiscard]] base::Result<> replace_target();

 private:
  FileReplacement(OpenTempFile file, std::filesystem::path target)
      : file_(std::move(file)), target_(std::move(target)) {}

  OpenTempFile file_;
  std::filesystem::path target_;
};

}  // namespace wendle::platform
