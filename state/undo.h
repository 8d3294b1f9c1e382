// Undo and redo. The history keeps a shadow of the table in use (each
// position's record identity and persistent content) and, after every
// command, compares the table with it: whatever differs becomes one change,
// kept as the old contents of what changed only, so that a change of one line
// of a full table costs one line. This works whatever way a command changed
// the lines; U and REDO rebuild the table from a change and keep the reverse.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/large_memory.h"
#include "state/command_row.h"
#include "state/line_store.h"
#include "text/text.h"

namespace tarnwick {

struct EditorState;

// What a line carries from one command to the next (the list and delete
// marks never outlive a command and are not kept), with its text kept at its
// length: the text's stored characters lie in the byte store of the
// KeptLines that holds it.
struct KeptLine {
  uint32_t offset = 0;  // of the characters in the store
  uint16_t room = 0;    // bytes reserved there: a later content no longer fits in place
  int16_t length = 0;   // characters
  int32_t lineNumber = 0;
  uint16_t sourceIndex = 0;
  uint8_t width = 1;  // bytes per character, as the text stored them
  uint8_t dataset = 1;
};

// Line contents in one growing store: a kept line costs its characters and
// a few fields, not the room of a line record.
class KeptLines {
 public:
  // Bytes to spare given to a kept line that outgrew its room.
  static constexpr std::size_t kGrowthRoom = 16;

  int Count() const { return static_cast<int>(lines_.size()); }
  const KeptLine& operator[](int k) const { return lines_[static_cast<std::size_t>(k)]; }
  TextView Text(const KeptLine& line) const {
    return TextView(bytes_.data() + line.offset, static_cast<std::size_t>(line.length), line.width);
  }
  TextView Text(int k) const { return Text((*this)[k]); }
  // Appends the line's content.
  void Add(const LineRecord& line);
  // Appends kept line k of another store.
  void AddFrom(const KeptLines& other, int k);
  // The line holds kept line k, given the line number it would get when rebuilt.
  bool Holds(int k, const LineRecord& line, int32_t lineNumber) const;
  // Gives the line kept line k (and clears its marks).
  void Restore(int k, LineRecord& line) const;
  // Overwrites kept line k with the line's content, in place when it fits.
  void Update(int k, const LineRecord& line);
  // Writes the line's content into a kept line of this store: its
  // characters in the kept line's room when they fit, else at the end.
  void Put(KeptLine& kept, const LineRecord& line);
  // Holds the contents of the records and nothing else, each with room for
  // its characters only.
  void TakeAll(const std::vector<RecordRef>& entries);
  // Gives the lines picked (0-based, ascending) to an empty store, their
  // characters in this store as they are, so that none is copied; then
  // stores this store's characters afresh, those of the lines picked as the
  // records now hold them (entries: the table, one record a kept line).
  void HandOver(const std::vector<int>& picked, KeptLines& to, const std::vector<RecordRef>& entries);
  void Clear() {
    lines_.clear();
    bytes_.clear();
    unused_ = 0;
  }
  void Reserve(std::size_t lines, std::size_t bytes) {
    lines_.reserve(lines);
    bytes_.reserve(bytes);
  }
  void ShrinkToFit() {
    lines_.shrink_to_fit();
    bytes_.shrink_to_fit();
  }
  std::size_t Bytes() const { return lines_.capacity() * sizeof(KeptLine) + bytes_.capacity(); }
  // Bytes of the store no kept line uses any longer.
  std::size_t Unused() const { return unused_; }
  std::size_t StoreSize() const { return bytes_.size(); }
  std::size_t StoreCapacity() const { return bytes_.capacity(); }
  // Keeps only the lines picked (old indices, in their new order), with
  // their characters stored afresh and nothing unused.
  void Keep(const std::vector<int>& picked);
  // Replaces the line list, keeping the store; the characters of lines no
  // longer listed count as unused.
  void ReplaceLines(std::vector<KeptLine>&& lines, std::size_t unusedAdded) {
    lines_ = std::move(lines);
    unused_ += unusedAdded;
  }
  const std::vector<KeptLine>& Lines() const { return lines_; }

 private:
  uint32_t Store(TextView text);
  std::vector<KeptLine> lines_;
  std::vector<char, LargeAllocator<char>> bytes_;  // a full table's characters: see LargeAllocator
  std::size_t unused_ = 0;
};

// How to rebuild the other version of the table from the one in use: the
// rebuilt table is a sequence of runs, each either records taken over from
// the table in use or records made from kept contents, after which some
// taken-over records get their kept content back. A taken-over record whose
// line number was its position gets its new position.
struct TableChange {
  struct Run {
    bool stored;  // made from `stored` rather than taken over
    int from;     // 0-based: position in the table in use, or index into `stored`
    int length;
  };
  int count = 0;
  std::vector<Run> runs;
  KeptLines stored;
  std::vector<int> overridePositions;  // 0-based positions in the rebuilt table
  KeptLines overrides;                 // their contents, in the same order
  int currentLine = 1;
  int currentDataset = 1;

  std::size_t Bytes() const;
};

// One change in either stack: in the undo stack `back` rebuilds the version
// before the command, in the redo stack the version after it.
struct UndoEntry {
  LineText commandLine;  // as typed, squashed
  TableChange back;
  uint64_t versionBefore = 0;
  uint64_t versionAfter = 0;
  std::size_t bytes = 0;
};

// The history of one table: the full table's, or a subset's while subset
// mode is on.
struct UndoTrack {
  bool taken = false;  // the shadow holds the table in use
  // The table as the last command left it: each position's record (its
  // identity only, never read through) and content. A record whose text is
  // not touched since still holds the content kept for it.
  std::vector<const LineRecord*> records;
  KeptLines shadow;
  int currentLine = 1;
  int currentDataset = 1;
  std::deque<UndoEntry> undo;
  std::vector<UndoEntry> redo;
  std::size_t bytes = 0;  // of the entries of both stacks
  uint64_t version = 0;   // of the lines in use
  uint64_t savedVersion = 0;  // of the lines last saved or loaded; never equal to a version when unknown
};

struct UndoHistory {
  static constexpr int kKeptChanges = 200;
  static constexpr std::size_t kKeptBytes = std::size_t{64} << 20;

  UndoTrack track;
  std::optional<UndoTrack> parked;  // the full table's, while subset mode is on
  uint64_t lastVersion = 0;
  // Changes beyond both limits are dropped, the oldest first (adjustable for tests).
  int keptChanges = kKeptChanges;
  std::size_t keptBytes = kKeptBytes;
};

// Starts an empty history for a new run.
void ResetHistory(UndoHistory& history);
// Before a command (row: null for one that is rejected at once): the first
// one of a run that may change lines takes the lines as the starting point of
// the history. Until then nothing is kept, so that a session that only lists
// or saves never copies the table.
void BeginCommandHistory(EditorState& state, const CommandRow* row);
// After a command: records what it changed as one change, follows subset
// mode in and out, and notes the lines a save or restore left.
void EndCommandHistory(EditorState& state, TextView commandLine, const CommandRow* row);

bool UndoChange(EditorState& state, const CommandRow& row);  // U
bool RedoChange(EditorState& state, const CommandRow& row);  // REDO

}  // namespace tarnwick
