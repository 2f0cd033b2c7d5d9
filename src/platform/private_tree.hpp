// A folder kept for one user with everything in it: what the program keeps for the user (drafts
// in the web view's storage, the font and image libraries, telemetry) must not be readable by
// anyone else, however an earlier run left it.
#pragma once

#include <filesystem>

#include "base/result.hpp"

namespace wendle::platform {

// Makes `folder` a private folder (ensure_private_folder, whose errors it returns), then takes
// the group's and others' bits off every folder and file under it that this user owns, folders
// becoming 0700, and gives it and each of those folders the default access list that keeps what
// any process makes in them later private too (keep_new_entries_private; where the file system
// has no access lists, new entries are still out of reach inside the private folder). Links are
// never followed (neither the link nor what it names changes), and what another user owns is left
// as it is, with nothing below it entered. Best effort below `folder`: an entry that cannot be
// narrowed is left and the walk goes on.
[[nodiscard]] base::Result<> make_private_tree(const std::filesystem::path& folder);

}  // namespace wendle::platform
