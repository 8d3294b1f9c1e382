#include "state/undo.h"

#include <memory>
#include <unordered_map>

#include "state/command_codes.h"
#include "state/messages.h"
#include "state/state.h"
#include "text/strings.h"

namespace tarnwick {

namespace {

constexpr uint64_t kUnknownVersion = 0;  // versions count from 1

LineContent ContentOf(const LineRecord& line) {
  LineContent content;
  content.text = line.text;
  content.lineNumber = line.lineNumber;
  content.sourceIndex = line.sourceIndex;
  content.dataset = line.dataset;
  return content;
}

void SetContent(LineRecord& line, const LineContent& content) {
  line.text = content.text;
  line.lineNumber = content.lineNumber;
  line.sourceIndex = content.sourceIndex;
  line.dataset = content.dataset;
  line.deleteMark = false;
  line.listMark = false;
}

// The line holds the content, given the line number it would get when rebuilt.
bool Holds(const LineRecord& line, const LineContent& content, int32_t lineNumber) {
  return content.lineNumber == lineNumber && content.dataset == line.dataset &&
         content.sourceIndex == line.sourceIndex && content.text == line.text;
}

void AddRun(std::vector<TableChange::Run>& runs, bool stored, int from) {
  if (!runs.empty() && runs.back().stored == stored && runs.back().from + runs.back().length == from) {
    ++runs.back().length;
  } else {
    runs.push_back({stored, from, 1});
  }
}

// The change that leaves the table as it is.
void KeepAll(TableChange& change, int count) {
  change.count = count;
  change.runs.clear();
  if (count > 0) change.runs.push_back({false, 0, count});
}

void TakeShadow(UndoTrack& track, LineTable& table) {
  auto& entries = table.Entries();
  track.shadow.clear();
  track.shadow.reserve(entries.size());
  for (const auto& line : entries) track.shadow.push_back({line.get(), ContentOf(*line)});
  track.taken = true;
}

// Compares the table with the shadow and brings the shadow (and its cursor)
// up to date. Fills in how to get from the table back to the shadow's
// version; gives false when the lines are the same, and the change then
// leaves the table as it is.
bool CompareAndTake(UndoTrack& track, LineTable& table, const CommandRecord& command, TableChange& change) {
  auto& entries = table.Entries();
  auto& shadow = track.shadow;
  const int n = static_cast<int>(shadow.size());
  const int m = static_cast<int>(entries.size());
  change = TableChange{};
  change.currentLine = track.currentLine;
  change.currentDataset = track.currentDataset;
  track.currentLine = command.currentLine;
  track.currentDataset = command.currentDataset;

  bool samePlaces = n == m;
  for (int i = 0; samePlaces && i < n; ++i) {
    samePlaces = shadow[static_cast<std::size_t>(i)].record == entries[static_cast<std::size_t>(i)].get();
  }
  if (samePlaces) {
    // The usual case: every record where it was. Only the lines that differ are kept.
    for (int i = 0; i < n; ++i) {
      ShadowLine& was = shadow[static_cast<std::size_t>(i)];
      const LineRecord& line = *entries[static_cast<std::size_t>(i)];
      if (Holds(line, was.content, line.lineNumber)) continue;
      change.overrides.emplace_back(i, was.content);
      was.content = ContentOf(line);
    }
    KeepAll(change, n);
    change.overrides.shrink_to_fit();
    return !change.overrides.empty();
  }

  bool sameLines = n == m;
  for (int i = 0; sameLines && i < n; ++i) {
    const LineRecord& line = *entries[static_cast<std::size_t>(i)];
    sameLines = Holds(line, shadow[static_cast<std::size_t>(i)].content, line.lineNumber);
  }
  if (sameLines) {
    // New records holding the same lines (a reload of an unchanged file).
    TakeShadow(track, table);
    KeepAll(change, m);
    return false;
  }

  // Lines came, went or moved: the old table is rebuilt from the records that
  // are still there, in the old order, and the contents of those that are gone.
  std::unordered_map<const LineRecord*, int> place;
  place.reserve(static_cast<std::size_t>(m));
  for (int j = 0; j < m; ++j) place.emplace(entries[static_cast<std::size_t>(j)].get(), j);
  change.count = n;
  for (int i = 0; i < n; ++i) {
    const ShadowLine& was = shadow[static_cast<std::size_t>(i)];
    const auto found = place.find(was.record);
    if (found == place.end()) {
      AddRun(change.runs, true, static_cast<int>(change.stored.size()));
      change.stored.push_back(was.content);
      continue;
    }
    const int j = found->second;
    const LineRecord& line = *entries[static_cast<std::size_t>(j)];
    AddRun(change.runs, false, j);
    // Renumbering is implied: a line numbered by its position gets its old position back.
    const int32_t rebuiltNumber = line.lineNumber == j + 1 ? i + 1 : line.lineNumber;
    if (!Holds(line, was.content, rebuiltNumber)) change.overrides.emplace_back(i, was.content);
  }
  change.runs.shrink_to_fit();
  change.stored.shrink_to_fit();
  change.overrides.shrink_to_fit();
  TakeShadow(track, table);
  return true;
}

void Rebuild(const TableChange& change, LineTable& table) {
  auto& entries = table.Entries();
  std::vector<std::unique_ptr<LineRecord>> rebuilt;
  rebuilt.reserve(entries.capacity() > static_cast<std::size_t>(change.count) ? entries.capacity()
                                                                              : static_cast<std::size_t>(change.count));
  for (const TableChange::Run& run : change.runs) {
    for (int k = 0; k < run.length; ++k) {
      if (run.stored) {
        auto line = std::make_unique<LineRecord>();
        SetContent(*line, change.stored[static_cast<std::size_t>(run.from + k)]);
        rebuilt.push_back(std::move(line));
      } else {
        const int j = run.from + k;
        std::unique_ptr<LineRecord>& line = entries[static_cast<std::size_t>(j)];
        if (line->lineNumber == j + 1) line->lineNumber = static_cast<int32_t>(rebuilt.size()) + 1;
        rebuilt.push_back(std::move(line));
      }
    }
  }
  for (const auto& [position, content] : change.overrides) SetContent(*rebuilt[static_cast<std::size_t>(position)], content);
  entries.swap(rebuilt);
}

std::size_t BytesOf(const UndoEntry& entry) { return sizeof(UndoEntry) + entry.back.Bytes(); }

void StartTrack(UndoHistory& history, UndoTrack& track, LineTable& table, const CommandRecord& command) {
  TakeShadow(track, table);
  track.currentLine = command.currentLine;
  track.currentDataset = command.currentDataset;
  track.version = ++history.lastVersion;
}

// Records what the last command changed in the table as one change.
void Record(UndoHistory& history, UndoTrack& track, LineTable& table, const CommandRecord& command,
            std::string_view commandLine) {
  UndoEntry entry;
  if (!CompareAndTake(track, table, command, entry.back)) return;
  entry.commandLine = Squashed(commandLine);
  entry.versionBefore = track.version;
  track.version = ++history.lastVersion;
  entry.versionAfter = track.version;
  entry.bytes = BytesOf(entry);
  // What could have been redone belongs to a past that is no longer there.
  for (const UndoEntry& undone : track.redo) track.bytes -= undone.bytes;
  track.redo.clear();
  track.bytes += entry.bytes;
  track.undo.push_back(std::move(entry));
  while (track.undo.size() > 1 && (static_cast<int>(track.undo.size()) > history.keptChanges ||
                                   track.bytes > history.keptBytes)) {
    track.bytes -= track.undo.front().bytes;
    track.undo.pop_front();
  }
}

// Takes one entry from one stack to the other, rebuilding its version of the
// table and keeping the way back.
template <typename From, typename To>
void Step(EditorState& state, From& from, To& to, uint64_t UndoEntry::*version, const char* done) {
  UndoTrack& track = state.history.track;
  UndoEntry entry = std::move(from.back());
  from.pop_back();
  track.bytes -= entry.bytes;
  CommandRecord& command = state.command;
  Rebuild(entry.back, state.lines);
  command.currentLine = entry.back.currentLine;
  command.currentDataset = entry.back.currentDataset;
  TableChange reverse;
  CompareAndTake(track, state.lines, command, reverse);
  entry.back = std::move(reverse);
  entry.bytes = BytesOf(entry);
  track.bytes += entry.bytes;
  track.version = entry.*version;
  command.modified = track.version != track.savedVersion;
  state.console.WriteLine(done + entry.commandLine.Str());
  to.push_back(std::move(entry));
}

}  // namespace

std::size_t TableChange::Bytes() const {
  return runs.capacity() * sizeof(Run) + stored.capacity() * sizeof(LineContent) +
         overrides.capacity() * sizeof(overrides[0]);
}

void ResetHistory(UndoHistory& history) {
  history.track = UndoTrack{};
  history.parked.reset();
}

void BeginCommandHistory(EditorState& state) {
  UndoHistory& history = state.history;
  if (history.track.taken) return;
  StartTrack(history, history.track, state.lines, state.command);
  // A new file was never loaded: no version of it is saved.
  history.track.savedVersion = state.command.modified ? kUnknownVersion : history.track.version;
}

void EndCommandHistory(EditorState& state, std::string_view commandLine, const CommandRow* row) {
  UndoHistory& history = state.history;
  if (!history.track.taken) return;
  const CommandRecord& command = state.command;
  if (state.subsetMode && !history.parked) {
    // Entering subset mode: the subset's changes are its own until it is left.
    Record(history, history.track, state.savedLines, command, commandLine);
    const bool atSaved = history.track.version == history.track.savedVersion;
    history.parked = std::move(history.track);
    history.track = UndoTrack{};
    StartTrack(history, history.track, state.lines, command);
    history.track.savedVersion = atSaved ? history.track.version : kUnknownVersion;
    return;
  }
  if (!state.subsetMode && history.parked) {
    // Leaving it: whatever came back to the full table is one change of it.
    history.track = std::move(*history.parked);
    history.parked.reset();
    Record(history, history.track, state.lines, command, commandLine);
    return;
  }
  // A save or a restore that went through leaves modified off.
  const bool settled = row != nullptr && row->marksSavedLines && command.code != code::kRejected && !command.modified;
  const bool saved = settled && !row->restoresFile;
  const bool restored = settled && row->restoresFile;
  if (saved) {
    // Saving only trims blanks at line ends; that is no change to take back.
    TableChange trimmed;
    CompareAndTake(history.track, state.lines, command, trimmed);
  } else {
    Record(history, history.track, state.lines, command, commandLine);
  }
  if (saved || restored) history.track.savedVersion = history.track.version;
}

bool UndoChange(EditorState& state, const CommandRow&) {
  UndoTrack& track = state.history.track;
  if (track.undo.empty()) {
    state.console.WriteLine(kNothingToUndo);
    return true;
  }
  Step(state, track.undo, track.redo, &UndoEntry::versionBefore, kUndone);
  return true;
}

bool RedoChange(EditorState& state, const CommandRow&) {
  UndoTrack& track = state.history.track;
  if (track.redo.empty()) {
    state.console.WriteLine(kNothingToRedo);
    return true;
  }
  Step(state, track.redo, track.undo, &UndoEntry::versionAfter, kRedone);
  return true;
}

}  // namespace tarnwick
