// Undo and redo. The history keeps a shadow of the table in use (each
// position's record identity and content) and, after every command, compares
// the table with it: whatever differs becomes one change, which keeps only
// what changed (the old texts of the lines whose text changed, the old fields
// of those whose dataset alone changed, the order of the records that moved),
// so that a change of k lines costs k lines. This works whatever way a
// command changed the lines; U and REDO rebuild the table from a change and
// keep the reverse. The picture is at the top of state/undo.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "memory/large_memory.h"
#include "state/command_row.h"
#include "state/line_store.h"
#include "text/text.h"

namespace tarnwick {

struct EditorState;

// What a line carries from one command to the next (the list and delete
// marks never outlive a command and are not kept), with its text kept at its
// length: the text's stored characters lie in the byte store of the
// KeptLines that holds it. No default values, so that the shadow's list
// grows without being written first (see RoomVector); KeptLine{} is all zero.
struct KeptLine {
  uint32_t offset;  // of the characters in the store
  uint16_t room;    // bytes reserved there: a later content no longer fits in place
  int16_t length;   // characters
  int32_t lineNumber;
  int32_t sourceIndex;
  uint8_t width;  // bytes per character, as the text stored them
  uint8_t dataset;
};

// A vector whose growth leaves the new elements of a type without default
// values unwritten (see LargeAllocator::construct): room a full table's pass
// writes itself, not cleared first.
template <typename T>
using RoomVector = std::vector<T, LargeAllocator<T>>;

// The shadow's line contents in one store: a kept line costs its characters
// and a few fields, not the room of a line record. A content is overwritten
// where it is kept while it fits; one that outgrew its room moves to the end
// of the store, leaving the room it had unused until the store is written
// afresh.
class KeptLines {
 public:
  int Count() const { return static_cast<int>(lines_.size()); }
  const KeptLine& operator[](int k) const { return lines_[static_cast<std::size_t>(k)]; }
  TextView Text(const KeptLine& line) const {
    return TextView(bytes_.data() + line.offset, static_cast<std::size_t>(line.length), line.width);
  }
  TextView Text(int k) const { return Text((*this)[k]); }
  // Holds the contents of the records and nothing else, each with room for
  // its characters only, in a store of the given capacity (the present
  // store when it has that capacity); their texts come to total bytes.
  void Rewrite(const std::vector<RecordRef>& entries, std::size_t total, std::size_t capacity);
  // Gives the kept line the line's content: its characters where it keeps
  // them when they fit its room, else at the end of the store.
  void Overwrite(KeptLine& kept, const LineRecord& line);
  // The kept line's characters, to be written over in place within its room.
  char* At(const KeptLine& line) { return bytes_.data() + line.offset; }
  // A kept line no longer listed: its room is left unused.
  void Release(const KeptLine& kept) { unused_ += kept.room; }
  // The line list, to be replaced by one in a new order (the store kept).
  RoomVector<KeptLine>& Lines() { return lines_; }
  void Clear() {
    lines_.clear();
    bytes_.clear();
    unused_ = 0;
  }

  // Bytes of the store written, those left unused included.
  std::size_t Used() const { return bytes_.size(); }
  std::size_t Unused() const { return unused_; }
  std::size_t Capacity() const { return bytes_.capacity(); }

 private:
  uint32_t AppendBytes(std::string_view stored, std::size_t room);
  RoomVector<KeptLine> lines_;
  std::vector<char, LargeAllocator<char>> bytes_;  // a full table's characters: see LargeAllocator
  std::size_t unused_ = 0;
};

// How to rebuild the other version of the table from the one in use. The
// rebuilt table is a sequence of runs, each either records taken over from
// the table in use (a sort keeps where each record goes, not its text) or
// lines made from the kept lines of records that are gone; after which some
// lines get their old fields back, and with them what changed of their old
// text, and some their old dataset. A taken-over record whose line number was its position gets its
// new position. Everything lies in one log, written once by the comparison
// and read once from its start by U or REDO.
struct TableChange {
  struct Run {
    static constexpr uint32_t kGoneBit = 0x80000000u;
    uint32_t from;           // position in the table in use, or index of the first gone line
    uint32_t lengthAndGone;  // the length, with kGoneBit when the lines are gone ones
    uint32_t Length() const { return lengthAndGone & ~kGoneBit; }
    bool FromGone() const { return (lengthAndGone & kGoneBit) != 0; }
  };
  // A line as a change keeps it: this header, then its old fields when they
  // are not the line's own (a gone line's always are), then the characters
  // of its old text between those it shares with the line's text at their
  // start and at their end, so that a change of a few characters a line
  // keeps a few. A gone line keeps its whole text. The line's text is the
  // one the change was taken against, or that text with blanks cut off its
  // end by a save since (the one change of a text the history is not shown).
  struct LineHeader {
    int32_t position;  // in the rebuilt table, 0-based
    int16_t middle;    // characters kept; kSameText: the text stays as it is
    int16_t prefix;    // characters the old text shares with the line's at its start
    int16_t suffix;    // and at its end
    int16_t length;    // characters of the line's text when the change was taken
    uint8_t width;     // bytes per character of the characters kept
    uint8_t hasFields;
  };
  struct LineFields {
    int32_t lineNumber;
    int32_t sourceIndex;
    uint8_t dataset;
  };
  static constexpr int16_t kSameText = -1;
  // A line whose dataset alone changed, between primary and hidden, keeps a
  // dataset bit: its position with the old dataset in kDatasetBit.
  using DatasetBack = uint32_t;
  static constexpr DatasetBack kDatasetBit = 0x80000000u;

  bool reordered = false;  // false: every record stays where it is
  int count = 0;           // lines of the rebuilt table
  int runs = 0;
  int gone = 0;
  int linesBack = 0;
  int datasetsBack = 0;
  std::size_t goneStart = 0;  // where each part after the runs begins in the log
  std::size_t backStart = 0;
  std::size_t datasetsStart = 0;
  std::vector<char, LargeAllocator<char>> log;  // runs, gone lines, lines given back, dataset bits
  int currentLine = 1;
  int currentDataset = 1;

  // The memory held.
  std::size_t Bytes() const { return LargeAllocator<char>::HeldBytes(log.capacity()); }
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

// Room the comparison reuses from one command to the next, so that a
// command that moves lines allocates nothing new (see undo.cpp).
struct CompareScratch {
  // A line that changed, laid out up to its fields flag as the header the
  // log keeps it under (TableChange::LineHeader), so that the header is
  // written in one copy. Made by At, no change noted; no default values, so
  // that room for a table's worth is not written before it is used.
  struct Changed {
    static Changed At(int32_t position, uint8_t width) {
      return {position, TableChange::kSameText, 0, 0, 0, width, 0, false};
    }
    bool Text() const { return middle != TableChange::kSameText; }  // its text changed
    int32_t position;
    int16_t middle;    // characters of the old text kept; kSameText: the text stays as it is
    int16_t prefix;    // characters the old and new texts share at their start
    int16_t suffix;    // and at their end
    int16_t length;    // characters of the new text
    uint8_t width;     // bytes per character of the old text
    uint8_t fields;    // its fields changed
    bool datasetOnly;  // nothing but its dataset, between primary and hidden
  };
  static_assert(offsetof(Changed, position) == offsetof(TableChange::LineHeader, position) &&
                offsetof(Changed, middle) == offsetof(TableChange::LineHeader, middle) &&
                offsetof(Changed, prefix) == offsetof(TableChange::LineHeader, prefix) &&
                offsetof(Changed, suffix) == offsetof(TableChange::LineHeader, suffix) &&
                offsetof(Changed, length) == offsetof(TableChange::LineHeader, length) &&
                offsetof(Changed, width) == offsetof(TableChange::LineHeader, width) &&
                offsetof(Changed, fields) == offsetof(TableChange::LineHeader, hasFields) &&
                sizeof(Changed) == sizeof(TableChange::LineHeader));
  RoomVector<Changed> changed;
  std::vector<int32_t> newPlace;  // of each shadow line, -1 when its record is gone
  RoomVector<int32_t> oldPlace;   // of each table line in the shadow, -1 for a new record
  RoomVector<TableChange::Run> runs;
  RoomVector<const LineRecord*> records;  // the shadow's next record list
  RoomVector<KeptLine> lines;             // and its next line list
};

// The history of one table: the full table's, or a subset's while subset
// mode is on.
struct UndoTrack {
  bool taken = false;  // the shadow holds the table in use
  // The shadow: the table as the last command left it, each position's
  // record (its identity only, never read through) and content. A record
  // whose text is not touched since still holds the content kept for it.
  RoomVector<const LineRecord*> records;
  KeptLines shadow;
  int currentLine = 1;
  int currentDataset = 1;
  std::deque<UndoEntry> undo;
  std::vector<UndoEntry> redo;
  std::size_t bytes = 0;      // of the entries of both stacks
  uint64_t version = 0;       // of the lines in use
  uint64_t savedVersion = 0;  // of the lines last saved or loaded; never equal to a version when unknown
  CompareScratch scratch;
};

// What a command did with the file, as saving and restoring tell it.
enum class FileEvent { kNone, kSaved, kRestored };

struct UndoHistory {
  static constexpr int kKeptChanges = 200;
  static constexpr std::size_t kKeptBytes = std::size_t{64} << 20;

  UndoTrack track;
  std::optional<UndoTrack> parked;  // the full table's, while subset mode is on
  uint64_t lastVersion = 0;
  FileEvent fileEvent = FileEvent::kNone;  // of the command running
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
// After a command: records what it changed as one change and follows subset
// mode in and out.
void EndCommandHistory(EditorState& state, TextView commandLine, const CommandRow* row);
// The lines in use were written to the output file: the blanks the save
// trimmed off line ends are no change to take back (the changes kept put
// them back where they need the old ends), and these lines are the saved ones.
void NoteSaved(UndoHistory& history);
// The lines in use were read from the file again: a change like any other,
// after which these lines are the saved ones.
void NoteRestored(UndoHistory& history);

// The characters two texts stored at the same width have in common at their
// start, and then in what is left of the shorter at their end: what a change
// keeps of an old text is what lies between. Compares sixteen bytes at a
// time where the processor can; reference::FindSharedEnds is the plain version.
struct SharedEnds {
  std::size_t start = 0;
  std::size_t end = 0;
};
SharedEnds FindSharedEnds(TextView old, TextView now);
namespace reference {
SharedEnds FindSharedEnds(TextView old, TextView now);
}  // namespace reference

// Copies n bytes of a line's text between buffers that do not overlap, as
// std::memcpy (its plain version) does, inline for the few bytes of a line.
void CopyTextBytes(char* to, const char* from, std::size_t n);

bool UndoChange(EditorState& state, const CommandRow& row);  // U
bool RedoChange(EditorState& state, const CommandRow& row);  // REDO

// Where a shadow differs from its table (the table in use, and the parked
// full table in subset mode), or empty when each holds its table exactly
// and no record is left touched. Checked after every command in the
// sanitizer and fuzz builds (TARNWICK_CHECK_HISTORY) and by the tests.
std::string ShadowMismatch(const EditorState& state);

}  // namespace tarnwick
