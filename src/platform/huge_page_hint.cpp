/*
 * Narrows a buffer to its whole 2 MiB pages and advises the kernel on those.
 */
#include "platform/huge_page_hint.hpp"

#include <sys/mman.h>

#include <cstdint>

namespace wendle::platform {
namespace {

constexpr std::uintptr_t kHugePageBytes = std::uintptr_t{2} * 1024 * 1024;

}  // namespace

void advise_huge_pages(void* data, std::size_t size) {
  const auto begin = reinterpret_cast<std::uintptr_t>(data);
  // A 4 MiB buffer starting at 3 MiB ends at 7 MiB, giving first = 4 MiB and last = 6 MiB.
  const std::uintptr_t first = (begin + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
  const std::uintptr_t last = (begin + size) & ~(kHugePageBytes - 1);
  if (data == nullptr || last <= first) return;
  (void)::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

}  // namespace wendle::platform
