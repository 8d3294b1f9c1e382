#include "operations/delete_new.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "selection/listing.h"
#include "selection/ranges.h"

namespace tarnwick {

namespace {

constexpr std::string_view kLineDeleted = " line deleted";
constexpr std::string_view kLinesDeleted = " lines deleted";
constexpr std::string_view kTotalLinesExceed = " total lines exceed ";

// The resolved range, kept inside 1..LineCount() whatever the table holds
// (an empty table gives an empty span).
LineSpan SelectedSpan(EditorState& state, const CommandRow& row) {
  LineSpan span = ResolveRange(state, row);
  span.first = std::max(span.first, 1);
  span.last = std::min(span.last, state.LineCount());
  return span;
}

// A new line at the end of the table; its number comes with the renumbering.
void AppendNewLine(EditorState& state, const TextBase& text, uint8_t dataset) {
  LineRecord& line = state.lines.Append();
  line.text = text;
  line.deleteMark = false;
  line.listMark = true;
  line.dataset = dataset;
}

void WriteLimitMessage(EditorState& state) {
  state.console.WriteLine(std::string(kTotalLinesExceed) + std::to_string(state.maxLines));
}

void EndNewLines(EditorState& state) {
  if (state.command.echo)
    ListMarkedLines(state);
  else
    ClearListMarks(state);
}

// An empty table (after D removed every line) has no base line: the new
// lines become the first lines, in the current dataset.
void FillEmptyTable(EditorState& state, int perBase) {
  if (perBase > state.maxLines) {
    WriteLimitMessage(state);
    return;
  }
  CommandRecord& command = state.command;
  command.modified = true;
  for (int j = 1; j <= perBase; ++j)
    AppendNewLine(state, command.text2, static_cast<uint8_t>(command.currentDataset == 0 ? 0 : 1));
  Renumber(state.lines);
  EndNewLines(state);
}

// The base lines, the lines of the span the filter selects, get their list
// mark; gives how many there are.
int MarkBaseLines(EditorState& state, LineSpan span) {
  int selected = 0;
  for (int i = span.first; i <= span.last; ++i) {
    if (!MatchesText(state, i)) continue;
    state.lines.Line(i).listMark = true;
    ++selected;
  }
  return selected;
}

// The new lines of every base line at the end of the table, base line by
// base line.
void AppendNewLines(EditorState& state, LineSpan span, int perBase) {
  for (int i = span.first; i <= span.last; ++i) {
    const LineRecord& base = state.lines.Line(i);
    if (!base.listMark) continue;
    const uint8_t dataset = base.dataset;
    for (int j = 1; j <= perBase; ++j) AppendNewLine(state, state.command.text2, dataset);
  }
}

// The new lines of each base line go right after it (count > 0) or right
// before it, in the order of their offsets: those of offset 1, 2, ... after
// it, those of offset ..., -2, -1 before it. AppendNewLines put them behind
// the oldCount old lines; one pass over the table puts them in place.
void PlaceNewLines(EditorState& state, LineSpan span, int count, int oldCount) {
  const int perBase = std::abs(count);
  auto& entries = state.lines.Entries();
  std::vector<RecordRef> placed;
  placed.reserve(entries.size());
  std::size_t added = static_cast<std::size_t>(oldCount);  // the next base line's first new line
  for (int i = 1; i <= oldCount; ++i) {
    RecordRef& line = entries[static_cast<std::size_t>(i - 1)];
    const bool base = i >= span.first && i <= span.last && line->listMark;
    if (base && count < 0) {
      for (int j = perBase; j >= 1; --j) placed.push_back(std::move(entries[added + static_cast<std::size_t>(j - 1)]));
    }
    placed.push_back(std::move(line));
    if (base && count > 0) {
      for (int j = 1; j <= perBase; ++j) placed.push_back(std::move(entries[added + static_cast<std::size_t>(j - 1)]));
    }
    if (base) added += static_cast<std::size_t>(perBase);
  }
  entries.swap(placed);
}

}  // namespace

bool DeleteLines(EditorState& state, const CommandRow& row) {
  CommandRecord& command = state.command;
  const LineSpan span = SelectedSpan(state, row);

  int deleted = 0;
  for (int i = span.first; i <= span.last; ++i) {
    if (!MatchesText(state, i)) continue;
    state.lines.Line(i).deleteMark = true;
    command.modified = true;
    ++deleted;
  }

  if (deleted > 0) {
    // Close up in one pass: every kept reference moves down once to the next
    // free position, and the deleted ones collect behind the kept lines,
    // where Shrink releases them.
    auto& entries = state.lines.Entries();
    std::size_t kept = 0;
    for (std::size_t source = 0; source < entries.size(); ++source) {
      if (entries[source]->deleteMark) continue;
      if (source != kept) entries[kept].swap(entries[source]);
      ++kept;
    }
    state.lines.Shrink(static_cast<int>(kept));
    Renumber(state.lines);
  }

  state.console.WriteLine(" " + std::to_string(deleted) + std::string(deleted == 1 ? kLineDeleted : kLinesDeleted));
  return true;
}

bool NewLines(EditorState& state, const CommandRow& row) {
  CommandRecord& command = state.command;
  // The range and a count other than 0, as SetNewLinesDefaults left them.
  const int count = command.number2;
  const int perBase = std::abs(count);
  if (state.LineCount() == 0) {
    FillEmptyTable(state, perBase);
    return true;
  }

  const LineSpan span = SelectedSpan(state, row);
  const int selected = MarkBaseLines(state, span);
  if (selected > 0) command.modified = true;

  const int oldCount = state.LineCount();
  const int64_t total = static_cast<int64_t>(oldCount) + static_cast<int64_t>(perBase) * selected;
  if (total > state.maxLines) {
    WriteLimitMessage(state);
    ClearListMarks(state);
    return true;
  }
  if (selected > 0) {
    AppendNewLines(state, span, perBase);
    PlaceNewLines(state, span, count, oldCount);
    Renumber(state.lines);
  }
  EndNewLines(state);
  return true;
}

}  // namespace tarnwick
