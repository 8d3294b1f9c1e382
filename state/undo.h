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

#include "state/command_row.h"
#include "state/line_store.h"
#include "text/text.h"

namespace tarnwick {

struct EditorState;

// What a line carries from one command to the next; the list and delete
// marks never outlive a command and are not kept.
struct LineContent {
  LineText text;
  int32_t lineNumber = 0;
  uint16_t sourceIndex = 0;
  uint8_t dataset = 1;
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
  std::vector<LineContent> stored;
  std::vector<std::pair<int, LineContent>> overrides;  // 0-based position in the rebuilt table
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

struct ShadowLine {
  const LineRecord* record;  // identity only; never read through
  LineContent content;
};

// The history of one table: the full table's, or a subset's while subset
// mode is on.
struct UndoTrack {
  bool taken = false;  // the shadow holds the table in use
  std::vector<ShadowLine> shadow;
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
// Before a command: the first one of a run takes the loaded lines as the
// starting point of the history.
void BeginCommandHistory(EditorState& state);
// After a command: records what it changed as one change, follows subset
// mode in and out, and notes the lines a save or restore left.
void EndCommandHistory(EditorState& state, std::string_view commandLine, const CommandRow* row);

bool UndoChange(EditorState& state, const CommandRow& row);  // U
bool RedoChange(EditorState& state, const CommandRow& row);  // REDO

}  // namespace tarnwick
