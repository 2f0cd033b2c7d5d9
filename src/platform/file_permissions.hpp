// The permissions a written file takes before it gets its name: those of the file it replaces, or
// those any new file of the user gets. Files are written owner-only (create_temp_file) and opened
// up only once complete.
#pragma once

#include <filesystem>

namespace wendle::platform {

// The permission bits any new file of the user gets: 0666 under the process's umask. The umask
// is read from /proc (setting it in order to read it would change it for every other thread
// meanwhile); when that cannot be read, 0600, which never shows a file to more people than the
// user meant to.
[[nodiscard]] unsigned new_file_mode();

// Gives the open file `fd` the permission bits (read, write, execute; never set-id bits) of the
// regular file at `replaced` (links followed) and its group; with no regular file there,
// new_file_mode(). Best effort: what the system refuses (a group the user is not in, a file system
// without permissions) leaves that part as it was, and is no failure, since the file's content
// must not be lost over its permissions.
void take_permissions_of(int fd, const std::filesystem::path& replaced);

// Gives the open file `fd` new_file_mode(); best effort as above.
void give_new_file_mode(int fd);

}  // namespace wendle::platform
