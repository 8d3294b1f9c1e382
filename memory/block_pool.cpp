#include "memory/block_pool.h"

#include <new>

#include "memory/large_memory.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
// A block given back is out of bounds until it is taken again, so that a
// use after it went is still caught.
#define TARNWICK_HIDE(block, bytes) ASAN_POISON_MEMORY_REGION(block, bytes)
#define TARNWICK_SHOW(block, bytes) ASAN_UNPOISON_MEMORY_REGION(block, bytes)
#else
#define TARNWICK_HIDE(block, bytes) static_cast<void>(0)
#define TARNWICK_SHOW(block, bytes) static_cast<void>(0)
#endif

namespace tarnwick {

// A run of blocks: one large page, its first bytes linking it to the runs
// before it.
struct BlockPool::Run {
  Run* older;
};

namespace {

constexpr std::size_t kRunHeader = BlockPool::kGrain;  // keeps the blocks on whole grains
static_assert(sizeof(void*) <= BlockPool::kGrain && kRunHeader >= sizeof(void*));

}  // namespace

BlockPool::~BlockPool() {
  while (runs_ != nullptr) {
    Run* older = runs_->older;
    UnmapLarge(runs_, kLargePage);
    runs_ = older;
  }
}

void* BlockPool::Take(std::size_t bytes) {
  void*& first = free_[bytes / kGrain - 1];
  if (first != nullptr) {
    void* block = first;
    TARNWICK_SHOW(block, bytes);
    first = *static_cast<void**>(block);
    return block;
  }
  if (static_cast<std::size_t>(end_ - next_) < bytes) {
    // What is left of the newest run is too small for this size: it stays
    // unused (less than kMostBytes of a large page).
    auto* run = static_cast<Run*>(MapLarge(kLargePage));
    run->older = runs_;
    runs_ = run;
    next_ = reinterpret_cast<char*>(run) + kRunHeader;
    end_ = reinterpret_cast<char*>(run) + kLargePage;
    TARNWICK_HIDE(next_, static_cast<std::size_t>(end_ - next_));
  }
  void* block = next_;
  next_ += bytes;
  TARNWICK_SHOW(block, bytes);
  return block;
}

void BlockPool::Give(void* block, std::size_t bytes) noexcept {
  void*& first = free_[bytes / kGrain - 1];
  *static_cast<void**>(block) = first;
  first = block;
  TARNWICK_HIDE(block, bytes);
}

BlockPool& TextBlocks() {
  static BlockPool* const pool = new BlockPool;
  return *pool;
}

}  // namespace tarnwick
