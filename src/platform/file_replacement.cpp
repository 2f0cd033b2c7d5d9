/*
 * Carries one replacement through its steps in order: begin, writing to the descriptor,
 * finish_writing, replace_target. The temporary file stays owned by the object throughout, so an
 * early error return needs no cleanup here.
 */
#include "platform/file_replacement.hpp"

#include <cerrno>
#include <cstdio>

#include "platform/fd_io.hpp"
#include "platform/file_permissions.hpp"
#include "platform/sync_folder.hpp"

namespace wendle::platform {

base::Result<FileReplacement> FileReplacement::begin(std::filesystem::path target,
                                                     std::filesystem::path temp_path) {
  auto file = create_temp_file(std::move(temp_path));
  if (!file) return base::fail(std::move(file.error()));
  return FileReplacement{std::move(*file), std::move(target)};
}

base::Result<> FileReplacement::finish_writing() {
  // Needs the descriptor, so it must come before sync_and_close.
  take_permissions_of(file_.fd.get(), target_);
  return file_.sync_and_close();
}

base::Result<> FileReplacement::replace_target() {
  if (std::rename(file_.guard.path().c_str(), target_.c_str()) != 0)
    return base::fail(system_error_text(errno));
  // Runs after the rename, so that the folder entry being synced is the new one.
  sync_folder(target_.parent_path());
  return {};
}

}  // namespace wendle::platform
