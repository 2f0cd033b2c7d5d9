// New entries of a folder kept private whoever makes them. The web view's processes make their
// storage (local storage with the drafts, IndexedDB, caches) with the modes their umask leaves, the
// user's, usually open to the group and others; a folder's default access list replaces the umask
// for everything made in it, by any process.
#pragma once

namespace wendle::platform {

// Gives the folder open as `folder` a default access list that grants its group and others
// nothing: files made in it get at most 0600 of the mode asked for, folders 0700, whatever the
// umask of the process making them, and folders made in it inherit the list. Whether it was set;
// a file system without access lists refuses it.
bool keep_new_entries_private(int folder);

}  // namespace wendle::platform
