#include "state/undo.h"

#include <cstdint>
#include <cstring>
#include <memory>

#include "state/command_codes.h"
#include "state/messages.h"
#include "state/state.h"
#include "text/strings.h"

namespace tarnwick {

namespace {

constexpr uint64_t kUnknownVersion = 0;  // versions count from 1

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

bool SameFields(const KeptLine& kept, const LineRecord& line, int32_t lineNumber) {
  return kept.lineNumber == lineNumber && kept.dataset == line.dataset && kept.sourceIndex == line.sourceIndex;
}

void TakeShadow(UndoTrack& track, LineTable& table) {
  auto& entries = table.Entries();
  track.records.clear();
  track.records.reserve(entries.size());
  for (const auto& line : entries) {
    track.records.push_back(line.get());
    line->text.ClearTouched();
  }
  track.shadow.TakeAll(entries);
  track.taken = true;
}

// The store of the shadow is made afresh once most of it is no longer used.
void KeepShadowSmall(UndoTrack& track) {
  KeptLines& shadow = track.shadow;
  if (shadow.Unused() <= shadow.StoreSize() / 2) return;
  std::vector<int> all(static_cast<std::size_t>(shadow.Count()));
  for (int k = 0; k < shadow.Count(); ++k) all[static_cast<std::size_t>(k)] = k;
  shadow.Keep(all);
}

// Where each record of the table stands: an open-addressing table of the
// records' addresses, built once for a command that moved lines.
class Places {
 public:
  explicit Places(const std::vector<RecordRef>& entries) {
    std::size_t size = 16;
    while (size < 2 * entries.size()) size *= 2;
    mask_ = size - 1;
    slots_.assign(size, Slot{nullptr, -1});
    for (std::size_t j = 0; j < entries.size(); ++j) {
      std::size_t k = Hash(entries[j].get());
      while (slots_[k].record != nullptr) k = (k + 1) & mask_;
      slots_[k] = Slot{entries[j].get(), static_cast<int>(j)};
    }
  }
  // The position of the record, or -1.
  int Find(const LineRecord* record) const {
    for (std::size_t k = Hash(record);; k = (k + 1) & mask_) {
      if (slots_[k].record == record) return slots_[k].position;
      if (slots_[k].record == nullptr) return -1;
    }
  }

 private:
  struct Slot {
    const LineRecord* record;
    int position;
  };
  std::size_t Hash(const LineRecord* record) const {
    return static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(record) >> 4) * 0x9E3779B97F4A7C15ULL >> 20) &
           mask_;
  }
  std::vector<Slot> slots_;
  std::size_t mask_ = 0;
};

// Compares the table with the shadow and brings the shadow (and its cursor)
// up to date. Fills in how to get from the table back to the shadow's
// version; gives false when the lines are the same, and the change then
// leaves the table as it is.
bool CompareAndTake(UndoTrack& track, LineTable& table, const CommandRecord& command, TableChange& change) {
  auto& entries = table.Entries();
  KeptLines& shadow = track.shadow;
  const int n = static_cast<int>(track.records.size());
  const int m = static_cast<int>(entries.size());
  change = TableChange{};
  change.currentLine = track.currentLine;
  change.currentDataset = track.currentDataset;
  track.currentLine = command.currentLine;
  track.currentDataset = command.currentDataset;

  bool samePlaces = n == m;
  for (int i = 0; samePlaces && i < n; ++i) {
    samePlaces = track.records[static_cast<std::size_t>(i)] == entries[static_cast<std::size_t>(i)].get();
  }
  if (samePlaces) {
    // The usual case: every record where it was. Only the lines that differ
    // are kept, and only a touched text can differ from its kept copy. They
    // are found first, so that the change and the shadow get their room at
    // once: grown by doubling, a change of every line of a full table held
    // several copies of the table at its peak.
    std::vector<int>& changed = change.overridePositions;
    std::size_t oldBytes = 0;    // of the changed lines' kept contents
    std::size_t movedBytes = 0;  // of the new contents that do not fit where their lines are kept
    std::size_t leftRoom = 0;    // what those leave behind
    for (int i = 0; i < n; ++i) {
      LineRecord& line = *entries[static_cast<std::size_t>(i)];
      bool same = SameFields(shadow[i], line, line.lineNumber);
      if (line.text.Touched()) {
        line.text.ClearTouched();
        same = same && shadow.Text(i) == line.text.View();
      }
      if (same) continue;
      changed.push_back(i);
      oldBytes += shadow.Text(i).Stored().size();
      const std::size_t now = line.text.View().Stored().size();
      if (now > shadow[i].room) {
        movedBytes += now + KeptLines::kGrowthRoom;
        leftRoom += shadow[i].room;
      }
    }
    if (oldBytes / 3 >= shadow.StoreCapacity() - oldBytes) {
      // Most of the store holds contents that changed: the change takes the
      // store as it is rather than a copy, and the shadow is stored afresh.
      shadow.HandOver(changed, change.overrides, entries);
    } else {
      change.overrides.Reserve(changed.size(), oldBytes);
      for (const int i : changed) change.overrides.AddFrom(shadow, i);
      if (shadow.Unused() + leftRoom > (shadow.StoreSize() + movedBytes) / 2) {
        // Most of the store would be left unused: the shadow is made afresh
        // with the new contents in it.
        KeptLines fresh;
        std::size_t bytes = 0;
        std::size_t next = 0;
        for (int i = 0; i < n; ++i) {
          const bool isChanged = next < changed.size() && changed[next] == i;
          if (isChanged) ++next;
          bytes += isChanged ? entries[static_cast<std::size_t>(i)]->text.View().Stored().size()
                             : shadow.Text(i).Stored().size();
        }
        fresh.Reserve(static_cast<std::size_t>(n), bytes);
        next = 0;
        for (int i = 0; i < n; ++i) {
          if (next < changed.size() && changed[next] == i) {
            ++next;
            fresh.Add(*entries[static_cast<std::size_t>(i)]);
          } else {
            fresh.AddFrom(shadow, i);
          }
        }
        shadow = std::move(fresh);
      } else {
        shadow.Reserve(static_cast<std::size_t>(n), shadow.StoreSize() + movedBytes);
        for (const int i : changed) shadow.Update(i, *entries[static_cast<std::size_t>(i)]);
      }
    }
    KeepAll(change, n);
    change.overridePositions.shrink_to_fit();
    change.overrides.ShrinkToFit();
    KeepShadowSmall(track);
    return !change.overridePositions.empty();
  }

  bool sameLines = n == m;
  for (int i = 0; sameLines && i < n; ++i) {
    const LineRecord& line = *entries[static_cast<std::size_t>(i)];
    sameLines = shadow.Holds(i, line, line.lineNumber);
  }
  if (sameLines) {
    // New records holding the same lines (a reload of an unchanged file).
    for (int i = 0; i < n; ++i) {
      track.records[static_cast<std::size_t>(i)] = entries[static_cast<std::size_t>(i)].get();
      entries[static_cast<std::size_t>(i)]->text.ClearTouched();
    }
    KeepAll(change, m);
    return false;
  }

  // Lines came, went or moved: the old table is rebuilt from the records that
  // are still there, in the old order, and the contents of those that are gone.
  const Places places(entries);
  std::vector<int> was(static_cast<std::size_t>(m), -1);  // old position of each record, -1 for a new one
  std::size_t unused = 0;
  change.count = n;
  // First where each old record went and whether it still holds its kept
  // content, so that the kept contents of the records that went and of those
  // that changed are each copied once into a store of the size they need.
  constexpr int kGone = -1;
  constexpr int kChanged = -2;
  std::vector<int> now(static_cast<std::size_t>(n));  // new position, kGone, or kChanged with the position in was
  std::size_t goneLines = 0, goneBytes = 0, changedLines = 0, changedBytes = 0;
  for (int i = 0; i < n; ++i) {
    const int j = places.Find(track.records[static_cast<std::size_t>(i)]);
    if (j < 0) {
      now[static_cast<std::size_t>(i)] = kGone;
      ++goneLines;
      goneBytes += shadow.Text(i).Stored().size();
      continue;
    }
    now[static_cast<std::size_t>(i)] = j;
    was[static_cast<std::size_t>(j)] = i;
    const LineRecord& line = *entries[static_cast<std::size_t>(j)];
    // Renumbering is implied: a line numbered by its position gets its old position back.
    const int32_t rebuiltNumber = line.lineNumber == j + 1 ? i + 1 : line.lineNumber;
    const bool same = SameFields(shadow[i], line, rebuiltNumber) &&
                      (!line.text.Touched() || shadow.Text(i) == line.text.View());
    if (!same) {
      ++changedLines;
      changedBytes += shadow.Text(i).Stored().size();
      now[static_cast<std::size_t>(i)] = kChanged - j;
    }
  }
  change.stored.Reserve(goneLines, goneBytes);
  change.overrides.Reserve(changedLines, changedBytes);
  change.overridePositions.reserve(changedLines);
  for (int i = 0; i < n; ++i) {
    const int where = now[static_cast<std::size_t>(i)];
    if (where == kGone) {
      AddRun(change.runs, true, change.stored.Count());
      change.stored.AddFrom(shadow, i);
      unused += shadow[i].room;
      continue;
    }
    const bool changed = where <= kChanged;
    AddRun(change.runs, false, changed ? kChanged - where : where);
    if (changed) {
      change.overridePositions.push_back(i);
      change.overrides.AddFrom(shadow, i);
    }
  }
  change.runs.shrink_to_fit();
  change.stored.ShrinkToFit();
  change.overridePositions.shrink_to_fit();
  change.overrides.ShrinkToFit();

  // The shadow follows the records to their new places; their characters
  // stay where they are kept unless they changed.
  std::vector<KeptLine> moved(static_cast<std::size_t>(m));
  track.records.resize(static_cast<std::size_t>(m));
  for (int j = 0; j < m; ++j) {
    LineRecord& line = *entries[static_cast<std::size_t>(j)];
    track.records[static_cast<std::size_t>(j)] = &line;
    const int i = was[static_cast<std::size_t>(j)];
    KeptLine& kept = moved[static_cast<std::size_t>(j)];
    if (i >= 0) {
      kept = shadow[i];
      if (line.text.Touched() && shadow.Text(kept) != line.text.View()) shadow.Put(kept, line);
      kept.lineNumber = line.lineNumber;
      kept.dataset = line.dataset;
      kept.sourceIndex = line.sourceIndex;
    } else {
      shadow.Put(kept, line);
    }
    line.text.ClearTouched();
  }
  shadow.ReplaceLines(std::move(moved), unused);
  KeepShadowSmall(track);
  return true;
}

void Rebuild(const TableChange& change, LineTable& table) {
  auto& entries = table.Entries();
  std::vector<RecordRef> rebuilt;
  rebuilt.reserve(entries.capacity() > static_cast<std::size_t>(change.count) ? entries.capacity()
                                                                              : static_cast<std::size_t>(change.count));
  for (const TableChange::Run& run : change.runs) {
    for (int k = 0; k < run.length; ++k) {
      if (run.stored) {
        RecordRef line = table.NewRecord();
        change.stored.Restore(run.from + k, *line);
        rebuilt.push_back(std::move(line));
      } else {
        const int j = run.from + k;
        RecordRef& line = entries[static_cast<std::size_t>(j)];
        if (line->lineNumber == j + 1) line->lineNumber = static_cast<int32_t>(rebuilt.size()) + 1;
        rebuilt.push_back(std::move(line));
      }
    }
  }
  for (int k = 0; k < change.overrides.Count(); ++k) {
    change.overrides.Restore(k, *rebuilt[static_cast<std::size_t>(change.overridePositions[static_cast<std::size_t>(k)])]);
  }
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
            TextView commandLine) {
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

// ---- KeptLines ----

uint32_t KeptLines::Store(TextView text) {
  const std::string_view stored = text.Stored();
  const auto offset = static_cast<uint32_t>(bytes_.size());
  bytes_.insert(bytes_.end(), stored.begin(), stored.end());
  return offset;
}

void KeptLines::Put(KeptLine& kept, const LineRecord& line) {
  const TextView text = line.text.View();
  const std::string_view stored = text.Stored();
  if (stored.size() <= kept.room) {
    if (!stored.empty()) std::memcpy(bytes_.data() + kept.offset, stored.data(), stored.size());
  } else {
    // A kept line that outgrew its room (not a new one) gets some room to
    // spare where it goes: a line that grew is likely to grow again.
    const bool grew = kept.room > 0 || kept.length > 0;
    unused_ += kept.room;
    kept.offset = Store(text);
    std::size_t room = stored.size();
    if (grew) {
      bytes_.resize(bytes_.size() + kGrowthRoom);
      room += kGrowthRoom;
    }
    kept.room = static_cast<uint16_t>(room);
  }
  kept.length = static_cast<int16_t>(text.size());
  kept.width = static_cast<uint8_t>(text.Width());
  kept.lineNumber = line.lineNumber;
  kept.sourceIndex = line.sourceIndex;
  kept.dataset = line.dataset;
}

void KeptLines::Add(const LineRecord& line) {
  KeptLine kept;
  Put(kept, line);
  lines_.push_back(kept);
}

void KeptLines::AddFrom(const KeptLines& other, int k) {
  KeptLine kept = other[k];
  kept.offset = Store(other.Text(kept));
  kept.room = static_cast<uint16_t>(other.Text(kept).Stored().size());
  lines_.push_back(kept);
}

void KeptLines::TakeAll(const std::vector<RecordRef>& entries) {
  std::size_t bytes = 0;
  for (const auto& line : entries) bytes += line->text.View().Stored().size();
  lines_.clear();
  lines_.resize(entries.size());
  bytes_ = {};
  bytes_.resize(bytes);
  unused_ = 0;
  char* const out = bytes_.data();
  std::size_t at = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const LineRecord& line = *entries[i];
    const TextView text = line.text.View();
    const std::string_view stored = text.Stored();
    if (!stored.empty()) std::memcpy(out + at, stored.data(), stored.size());
    KeptLine& kept = lines_[i];
    kept.offset = static_cast<uint32_t>(at);
    kept.room = static_cast<uint16_t>(stored.size());
    kept.length = static_cast<int16_t>(text.size());
    kept.lineNumber = line.lineNumber;
    kept.sourceIndex = line.sourceIndex;
    kept.width = static_cast<uint8_t>(text.Width());
    kept.dataset = line.dataset;
    at += stored.size();
  }
}

void KeptLines::HandOver(const std::vector<int>& picked, KeptLines& to, const std::vector<RecordRef>& entries) {
  to.lines_.reserve(picked.size());
  std::size_t pickedBytes = 0;
  for (const int k : picked) {
    to.lines_.push_back(lines_[static_cast<std::size_t>(k)]);
    pickedBytes += Text(k).Stored().size();
  }
  std::size_t freshBytes = 0;
  std::size_t next = 0;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const bool isPicked = next < picked.size() && static_cast<std::size_t>(picked[next]) == i;
    if (isPicked) ++next;
    freshBytes += isPicked ? entries[i]->text.View().Stored().size() : Text(lines_[i]).Stored().size();
  }
  to.bytes_ = std::move(bytes_);
  to.unused_ = to.bytes_.size() - pickedBytes;
  // Every line gets room for its content only, written in one pass.
  bytes_ = {};
  bytes_.resize(freshBytes);
  unused_ = 0;
  char* const out = bytes_.data();
  std::size_t at = 0;
  next = 0;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    KeptLine& kept = lines_[i];
    std::string_view stored;
    if (next < picked.size() && static_cast<std::size_t>(picked[next]) == i) {
      ++next;
      const LineRecord& line = *entries[i];
      const TextView text = line.text.View();
      stored = text.Stored();
      kept.length = static_cast<int16_t>(text.size());
      kept.width = static_cast<uint8_t>(text.Width());
      kept.lineNumber = line.lineNumber;
      kept.sourceIndex = line.sourceIndex;
      kept.dataset = line.dataset;
    } else {
      stored = to.Text(kept).Stored();
    }
    if (!stored.empty()) std::memcpy(out + at, stored.data(), stored.size());
    kept.offset = static_cast<uint32_t>(at);
    kept.room = static_cast<uint16_t>(stored.size());
    at += stored.size();
  }
}

bool KeptLines::Holds(int k, const LineRecord& line, int32_t lineNumber) const {
  return SameFields((*this)[k], line, lineNumber) && Text(k) == line.text.View();
}

void KeptLines::Restore(int k, LineRecord& line) const {
  const KeptLine& kept = (*this)[k];
  line.text = Text(kept);
  line.lineNumber = kept.lineNumber;
  line.sourceIndex = kept.sourceIndex;
  line.dataset = kept.dataset;
  line.deleteMark = false;
  line.listMark = false;
}

void KeptLines::Update(int k, const LineRecord& line) { Put(lines_[static_cast<std::size_t>(k)], line); }

void KeptLines::Keep(const std::vector<int>& picked) {
  KeptLines kept;
  std::size_t bytes = 0;
  for (const int k : picked) bytes += Text(k).Stored().size();
  kept.Reserve(picked.size(), bytes);
  for (const int k : picked) kept.AddFrom(*this, k);
  *this = std::move(kept);
}

std::size_t TableChange::Bytes() const {
  return runs.capacity() * sizeof(Run) + stored.Bytes() + overridePositions.capacity() * sizeof(int) +
         overrides.Bytes();
}

void ResetHistory(UndoHistory& history) {
  history.track = UndoTrack{};
  history.parked.reset();
}

void BeginCommandHistory(EditorState& state, const CommandRow* row) {
  UndoHistory& history = state.history;
  if (history.track.taken || row == nullptr || row->keepsLines) return;
  StartTrack(history, history.track, state.lines, state.command);
  // A new file was never loaded: no version of it is saved.
  history.track.savedVersion = state.command.modified ? kUnknownVersion : history.track.version;
}

void EndCommandHistory(EditorState& state, TextView commandLine, const CommandRow* row) {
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
