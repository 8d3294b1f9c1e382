#include "state/line_store.h"

#include <cstddef>
#include <new>

#include "memory/large_memory.h"

namespace tarnwick {

// A block of records, aligned to its size, so that a record finds its block
// from its own address. Released slots form a list through their first bytes.
// A block is one large page: a full table of records takes two or three.
struct RecordBlock {
  static constexpr std::size_t kBytes = kLargePage;
  void* free = nullptr;  // the first released slot
  uint32_t live = 0;     // records handed out and not yet released
  uint32_t used = 0;     // slots ever handed out
  bool open = true;      // an allocator still hands out from it
};

namespace {

// The sanitizer build allocates every record on its own, so that a record
// used after its release is still caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kOwnAllocations = true;
#else
constexpr bool kOwnAllocations = false;
#endif

constexpr std::size_t kFirstSlot =
    (sizeof(RecordBlock) + alignof(LineRecord) - 1) / alignof(LineRecord) * alignof(LineRecord);
constexpr std::size_t kSlots = (RecordBlock::kBytes - kFirstSlot) / sizeof(LineRecord);
static_assert(sizeof(LineRecord) >= sizeof(void*) && kSlots > 100);

void* Slot(RecordBlock* block, std::size_t k) {
  return reinterpret_cast<char*>(block) + kFirstSlot + k * sizeof(LineRecord);
}

RecordBlock* BlockOf(const LineRecord* record) {
  return reinterpret_cast<RecordBlock*>(reinterpret_cast<std::uintptr_t>(record) &
                                        ~static_cast<std::uintptr_t>(RecordBlock::kBytes - 1));
}

void FreeBlock(RecordBlock* block) {
  block->~RecordBlock();
  UnmapLarge(block, RecordBlock::kBytes);
}

}  // namespace

RecordRef RecordBlocks::New() {
  if (kOwnAllocations) return RecordRef(new LineRecord);
  if (current_ == nullptr || (current_->free == nullptr && current_->used == kSlots)) {
    // A full block has every record live: it goes when they do.
    RecordBlock* block = new (MapLarge(RecordBlock::kBytes)) RecordBlock;
    LetGo();
    current_ = block;
  }
  void* slot;
  if (current_->free != nullptr) {
    slot = current_->free;
    current_->free = *static_cast<void**>(slot);
  } else {
    slot = Slot(current_, current_->used++);
  }
  ++current_->live;
  return RecordRef(new (slot) LineRecord);
}

void RecordBlocks::LetGo() {
  if (current_ == nullptr) return;
  current_->open = false;
  if (current_->live == 0) FreeBlock(current_);
  current_ = nullptr;
}

void RecordRelease::operator()(LineRecord* record) const noexcept {
  if (kOwnAllocations) {
    delete record;
    return;
  }
  RecordBlock* block = BlockOf(record);
  record->~LineRecord();
  *reinterpret_cast<void**>(record) = block->free;
  block->free = record;
  if (--block->live == 0 && !block->open) FreeBlock(block);
}

void Renumber(LineTable& table) {
  for (int i = 1; i <= table.Count(); ++i) table.Line(i).lineNumber = i;
}

}  // namespace tarnwick
