// The pool wide texts take their blocks from: blocks of every size are
// whole, apart and kept when others come and go; a block given back serves
// the next request of its own size only; a pool spreads over several runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "memory/block_pool.h"
#include "memory/large_memory.h"

namespace tarnwick {
namespace {

struct Held {
  unsigned char* at;
  std::size_t bytes;
  unsigned char mark;
};

TEST(BlockPool, BlocksStayWholeAndApartWhileOthersComeAndGo) {
  BlockPool pool;
  std::mt19937 random(7);
  std::vector<Held> held;
  // More than one run's worth of the largest blocks, taken and given back at random.
  for (int step = 0; step < 20000; ++step) {
    if (!held.empty() && random() % 3 == 0) {
      const std::size_t k = random() % held.size();
      const Held h = held[k];
      for (std::size_t i = 0; i < h.bytes; ++i) ASSERT_EQ(h.at[i], h.mark) << "step " << step;
      pool.Give(h.at, h.bytes);
      held[k] = held.back();
      held.pop_back();
      continue;
    }
    const std::size_t bytes = (1 + random() % (BlockPool::kMostBytes / BlockPool::kGrain)) * BlockPool::kGrain;
    auto* at = static_cast<unsigned char*>(pool.Take(bytes));
    ASSERT_EQ(reinterpret_cast<std::uintptr_t>(at) % BlockPool::kGrain, 0u);
    const auto mark = static_cast<unsigned char>(step);
    std::memset(at, mark, bytes);
    held.push_back({at, bytes, mark});
  }
  std::sort(held.begin(), held.end(), [](const Held& a, const Held& b) { return a.at < b.at; });
  for (std::size_t k = 1; k < held.size(); ++k) ASSERT_LE(held[k - 1].at + held[k - 1].bytes, held[k].at);
  for (const Held& h : held) {
    for (std::size_t i = 0; i < h.bytes; ++i) ASSERT_EQ(h.at[i], h.mark);
  }
}

TEST(BlockPool, AGivenBackBlockServesItsOwnSizeOnly) {
  BlockPool pool;
  void* a = pool.Take(64);
  void* b = pool.Take(320);
  pool.Give(a, 64);
  pool.Give(b, 320);
  void* c = pool.Take(128);  // no block of its size was given back: a new one
  EXPECT_NE(c, a);
  EXPECT_NE(c, b);
  EXPECT_EQ(pool.Take(320), b);
  EXPECT_EQ(pool.Take(64), a);
  EXPECT_NE(pool.Take(64), a);
}

TEST(BlockPool, ARunHoldsManyBlocksAndTheNextStartsWhenItIsFull) {
  BlockPool pool;
  const std::size_t perRun = kLargePage / BlockPool::kMostBytes - 1;  // the run's first bytes link the runs
  auto* first = static_cast<char*>(pool.Take(BlockPool::kMostBytes));
  char* last = first;
  for (std::size_t k = 1; k < perRun; ++k) {
    last = static_cast<char*>(pool.Take(BlockPool::kMostBytes));
    ASSERT_EQ(last, first + k * BlockPool::kMostBytes);
  }
  char* next = static_cast<char*>(pool.Take(BlockPool::kMostBytes));
  EXPECT_TRUE(next < first || next >= first + kLargePage);
}

}  // namespace
}  // namespace tarnwick
