// Handing freed memory back to the system at once, in this program and in the processes it starts
// (the web view's, the engine), rather than keeping it in the heap for the next allocation.
//
// glibc raises the size from which a block gets a mapping of its own, and with it the free space
// it leaves at the top of the heap, to the largest block freed so far: after one large buffer (a
// style sheet's text, a picture's pixels) the heap keeps megabytes nobody uses. The web process
// held 2 to 3 MB that way after opening a document. Fixed at glibc's own starting values, the two
// sizes no longer grow: a large block is mapped and unmapped by itself, and free space at the top
// of the heap goes back once it passes 128 KiB.
#pragma once

#include <string>
#include <string_view>

namespace wendle::platform {

// The glibc tunables text `current` (the GLIBC_TUNABLES value the program was started with, empty
// when none) with the two sizes fixed; a size the user set there already is left as it is.
std::string with_prompt_memory_return(std::string_view current);

// Fixes the two sizes in this process and, through GLIBC_TUNABLES, in every process it starts from
// now on. Called first thing in main, before any thread runs or process is started.
void return_freed_memory_promptly();

}  // namespace wendle::platform
