// The error codes of the Linux layer. Where a call fails in the system, the code is the system's
// own text for the failure (system_error_text); these are the failures the layer names itself.
#pragma once

#include <string_view>

namespace wendle::platform {

// The user has no resolvable data folder.
inline constexpr std::string_view kAppDataDirUnavailable = "app_data_dir_unavailable";
// The running program's path has no parent folder.
inline constexpr std::string_view kProgramPathHasNoFolder = "program path has no folder";
// A child-process handle that holds no process.
inline constexpr std::string_view kNoChildProcess = "no child process";
// A path that was opened as a regular file names something else.
inline constexpr std::string_view kNotARegularFile = "not a regular file";
// A folder meant for secrets that is a link, not a folder, or another user's.
inline constexpr std::string_view kNotAPrivateFolder = "not a private folder";
// A file longer than its reader accepts.
inline constexpr std::string_view kFileTooLarge = "file too large";

}  // namespace wendle::platform
