#include "memory/large_memory.h"

#include <sys/mman.h>

#include <cstdint>

namespace tarnwick {

namespace {

std::size_t Rounded(std::size_t bytes) { return (bytes + kLargePage - 1) / kLargePage * kLargePage; }

// Bytes of the last large page a run takes that are worth a large page:
// a large page counts whole in the memory the program holds however little
// of it is used, so only one at least half filled is given one. Small pages
// new to the program are dear (on the bench machine 2 MB of them take about
// 1 ms to fault in, one large page a tenth of that), and a run this large is
// written whole as soon as it is made (an undo change) or soon after (a
// store of texts), so a half-filled large page costs less than its small pages.
std::size_t LargePart(std::size_t bytes) {
  std::size_t large = bytes / kLargePage * kLargePage;
  if (bytes - large >= kLargePage / 2) large += kLargePage;
  return large;
}

}  // namespace

std::size_t MappedBytes(std::size_t bytes) {
  constexpr std::size_t kSmallPage = 4096;
  std::size_t large = LargePart(bytes);
#ifndef MADV_HUGEPAGE
  large = 0;  // small pages all through
#endif
  if (large >= bytes) return large;
  return large + (bytes - large + kSmallPage - 1) / kSmallPage * kSmallPage;
}

void* MapLarge(std::size_t bytes) {
  const std::size_t size = Rounded(bytes);
  // Mapped with one large page to spare, then cut to the aligned part.
  void* mapped = mmap(nullptr, size + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(mapped);
  const std::uintptr_t aligned = (start + kLargePage - 1) & ~static_cast<std::uintptr_t>(kLargePage - 1);
  if (aligned > start) munmap(mapped, aligned - start);
  const std::uintptr_t end = start + size + kLargePage;
  if (end > aligned + size) munmap(reinterpret_cast<void*>(aligned + size), end - (aligned + size));
  void* run = reinterpret_cast<void*>(aligned);
#ifdef MADV_HUGEPAGE
  // Large pages for the whole ones the bytes fill, and for a last one only
  // when they fill most of it.
  const std::size_t large = LargePart(bytes);
  if (large > 0) madvise(run, large, MADV_HUGEPAGE);
#endif
  return run;
}

void UnmapLarge(void* run, std::size_t bytes) noexcept { munmap(run, Rounded(bytes)); }

}  // namespace tarnwick
