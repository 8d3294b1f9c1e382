// Small blocks of a few sizes, carved out of large pages: the storage of
// texts too wide to keep their characters in place (see text/text.h). A
// full table of such texts takes a handful of large pages and a block costs
// a few instructions to take and to give back, where the heap took a page
// fault every few kilobytes and, at the end of a session, a walk through its
// bookkeeping for every block.
//
// Blocks are kept for reuse once given back, each size on its own list
// threaded through the blocks themselves, so that giving back never
// allocates (it happens in destructors, also when memory has run out). The
// pages stay with the pool until it goes.
#pragma once

#include <cstddef>

namespace tarnwick {

class BlockPool {
 public:
  // Block sizes are whole grains, from one grain up to kMostBytes.
  static constexpr std::size_t kGrain = 32;
  static constexpr std::size_t kMostBytes = 1024;

  BlockPool() = default;
  BlockPool(const BlockPool&) = delete;
  BlockPool& operator=(const BlockPool&) = delete;
  ~BlockPool();

  // A block of bytes (a whole number of grains, at most kMostBytes), aligned
  // to a grain; throws std::bad_alloc when no memory is left.
  void* Take(std::size_t bytes);
  // Gives back a block Take gave for the same bytes.
  void Give(void* block, std::size_t bytes) noexcept;

 private:
  struct Run;
  static constexpr std::size_t kSizes = kMostBytes / kGrain;
  void* free_[kSizes] = {};  // the first block given back, by size
  char* next_ = nullptr;     // the rest of the newest run, never handed out
  char* end_ = nullptr;
  Run* runs_ = nullptr;  // every run, newest first
};

// The pool every text's block comes from. It is the program's one shared
// object: an allocator, like the heap it stands in for, holding no editing
// state (the editor runs on one thread). It is never destroyed, as texts of
// static storage may give blocks back while the program ends.
BlockPool& TextBlocks();

}  // namespace tarnwick
