// Asking the system to back a large buffer with huge pages, so that filling it for the first time
// takes a few page faults instead of one per 4 KiB page.
#pragma once

#include <cstddef>

namespace wendle::platform {

// Advises huge pages (madvise MADV_HUGEPAGE) for the 2 MiB-aligned part of the `size` bytes at
// `data`, when there is one. Only a hint: a failure is ignored and nothing about the memory
// changes but how it is mapped.
void advise_huge_pages(void* data, std::size_t size);

}  // namespace wendle::platform
