// The lines of the working file held in memory: one separately allocated
// LineRecord per line in a 1-based LineTable of at most kMaxLines entries.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "text/text.h"

namespace tarnwick {

constexpr int kMaxLines = 16380;

struct LineRecord {
  int32_t lineNumber = 0;  // shown in listings; equals the position after every command
  uint16_t sourceIndex = 0;  // subset copies only: position in the full table
  LineText text;
  bool deleteMark = false;
  bool listMark = false;
  uint8_t dataset = 1;  // 1 primary, 0 hidden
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
    entries_.push_back(std::make_unique<LineRecord>());
    return *entries_.back();
  }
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
  std::vector<std::unique_ptr<LineRecord>>& Entries() { return entries_; }

 private:
  std::vector<std::unique_ptr<LineRecord>> entries_;
};

// Gives every line of the table its position as line number.
void Renumber(LineTable& table);

}  // namespace tarnwick
