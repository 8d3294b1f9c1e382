// The lines of the working file held in memory: one LineRecord per line in
// a 1-based LineTable of at most the editing state's line cap of entries.
// The records are handed out from blocks of many (a full table costs a few
// allocations, not one per line); each record is still owned and released
// on its own.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "text/text.h"

namespace tarnwick {

// The line cap when --max-lines does not set another (EditorState::maxLines).
constexpr int kMaxLines = 16380;

// Where the undo history's shadow keeps a record (see state/undo.cpp), so
// that finding a moved record costs a load and a compare, not a look-up. It
// belongs to the record itself: copying another record's contents leaves it
// as it is, and a copy starts unplaced.
struct ShadowPlace {
  static constexpr uint32_t kNone = 0xFFFFFFFFu;
  uint32_t at = kNone;
  ShadowPlace() = default;
  ShadowPlace(const ShadowPlace&) {}
  ShadowPlace& operator=(const ShadowPlace&) { return *this; }
};

struct LineRecord {
  int32_t lineNumber = 0;   // shown in listings; equals the position after every command
  int32_t sourceIndex = 0;  // subset copies only: position in the full table
  bool deleteMark = false;
  bool listMark = false;
  uint8_t dataset = 1;      // 1 primary, 0 hidden
  ShadowPlace shadowPlace;  // in the room the fields above leave before the text
  LineText text;
};

// Gives a record back to the block it came from.
struct RecordRelease {
  void operator()(LineRecord* record) const noexcept;
};
using RecordRef = std::unique_ptr<LineRecord, RecordRelease>;

// Hands out records from blocks. A block goes back to the system when its
// last record is released and no allocator hands out from it any longer, so
// records may outlive the allocator they came from.
class RecordBlocks {
 public:
  RecordBlocks() = default;
  RecordBlocks(RecordBlocks&& other) noexcept : current_(std::exchange(other.current_, nullptr)) {}
  RecordBlocks& operator=(RecordBlocks&& other) noexcept {
    if (this != &other) {
      LetGo();
      current_ = std::exchange(other.current_, nullptr);
    }
    return *this;
  }
  ~RecordBlocks() { LetGo(); }
  // A new record with its fields at their start values.
  RecordRef New();

 private:
  void LetGo();
  struct RecordBlock* current_ = nullptr;
};

// Owns its records. Positions run from 1 to Count(); nothing outside is read.
class LineTable {
 public:
  LineTable() = default;
  LineTable(LineTable&&) = default;
  LineTable& operator=(LineTable&&) = default;

  int Count() const { return static_cast<int>(entries_.size()); }
  bool Empty() const { return entries_.empty(); }
  LineRecord& Line(int position) { return *entries_[static_cast<std::size_t>(position - 1)]; }
  const LineRecord& Line(int position) const { return *entries_[static_cast<std::size_t>(position - 1)]; }
  // Appends a new record and gives it.
  LineRecord& Append() {
    entries_.push_back(blocks_.New());
    return *entries_.back();
  }
  // A new record that is not yet in the table.
  RecordRef NewRecord() { return blocks_.New(); }
  void Reserve(int n) { entries_.reserve(static_cast<std::size_t>(n)); }
  // Releases every record.
  void Clear() { entries_.clear(); }
  // Releases the records beyond the first n.
  void Shrink(int n) {
    if (n < Count()) entries_.resize(static_cast<std::size_t>(n < 0 ? 0 : n));
  }
  // Exchanges the references at two positions (records stay where they are).
  void Swap(int a, int b) { entries_[static_cast<std::size_t>(a - 1)].swap(entries_[static_cast<std::size_t>(b - 1)]); }
  // Direct access to the references, for operations that reorder the table.
  std::vector<RecordRef>& Entries() { return entries_; }

 private:
  // Declared first, so that the records go before their allocator does.
  RecordBlocks blocks_;
  std::vector<RecordRef> entries_;
};

// Gives every line of the table its position as line number.
void Renumber(LineTable& table);

}  // namespace tarnwick
