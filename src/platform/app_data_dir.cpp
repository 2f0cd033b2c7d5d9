/*
 * Works only from the folders passed in; an absent data home fails without a fallback.
 */
#include "platform/app_data_dir.hpp"

namespace wendle::platform {

base::Result<std::filesystem::path> app_data_dir(const UserFolders& folders) {
  if (!folders.data_home) return base::fail(kAppDataDirUnavailable);
  return *folders.data_home / kApplicationIdentifier;
}

}  // namespace wendle::platform
