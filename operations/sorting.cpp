#include "operations/sorting.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "editor/prompts.h"
#include "selection/listing.h"
#include "selection/ranges.h"

namespace tarnwick {

namespace {

constexpr std::string_view kNilSortStructure = "Nil sort structure";
constexpr std::string_view kUnknownSortMode = "prog logic #4486";
constexpr std::string_view kNotContiguous =
    " line numbers are not contiguous (combine primary or use subset mode)";

constexpr int kCodeSortDuplicatesList = 30;  // SDE
constexpr int kCodeSortDuplicatesMove = 31;  // SDX

bool KnownSortMode(SortMode mode) { return mode == SortMode::kLineNumber || mode == SortMode::kKey; }

// Byte-wise comparison of two keys: negative, zero or positive. A key that is
// a prefix of the other is the smaller.
int CompareKeys(std::string_view a, std::string_view b) {
  const std::size_t common = std::min(a.size(), b.size());
  // memcmp compares as unsigned char, never by locale.
  const int c = common == 0 ? 0 : std::memcmp(a.data(), b.data(), common);
  if (c != 0) return c;
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

}  // namespace

std::string_view SortKey(const EditorState& state, const LineRecord& line) {
  return line.text.Sub(state.sort.sortKeyStart, state.sort.sortKeyLength);
}

bool LineLess(EditorState& state, const LineRecord* a, const LineRecord* b) {
  if (a == nullptr || b == nullptr) TerminatingError(state, kNilSortStructure);
  switch (state.sort.sortMode) {
    case SortMode::kLineNumber:
      return a->lineNumber < b->lineNumber;
    case SortMode::kKey: {
      const int c = CompareKeys(SortKey(state, *a), SortKey(state, *b));
      if (c < 0) return !state.sort.sortDescending;
      if (c > 0) return state.sort.sortDescending;
      // Equal keys keep their previous order in both directions.
      return a->lineNumber < b->lineNumber;
    }
  }
  TerminatingError(state, kUnknownSortMode);
}

void SortTable(EditorState& state, int first, int last) {
  if (first < 1) first = 1;
  if (last > state.LineCount()) last = state.LineCount();
  if (first >= last) return;
  auto& entries = state.lines.Entries();
  const auto begin = entries.begin() + (first - 1);
  const auto end = entries.begin() + last;
  // The fatal checks of LineLess are made once before sorting, so that no
  // comparison can end the program while references are in flight.
  if (!KnownSortMode(state.sort.sortMode)) TerminatingError(state, kUnknownSortMode);
  if (std::any_of(begin, end, [](const auto& entry) { return entry == nullptr; }))
    TerminatingError(state, kNilSortStructure);
  // LineLess is a total order (ties go by line number), so any correct sort
  // gives the same result; this one is n log n in the worst case and exchanges
  // references only.
  std::sort(begin, end, [&state](const auto& a, const auto& b) { return LineLess(state, a.get(), b.get()); });
}

void SortLines(EditorState& state) {
  CommandRecord& command = state.command;
  const int count = state.LineCount();

  int first = 0, last = 0, selected = 0;
  for (int i = 1; i <= count; ++i) {
    if (!MatchesText(state, i)) continue;
    state.lines.Line(i).listMark = true;
    if (first == 0) first = i;
    last = i;
    ++selected;
  }
  if (selected == 0 || last - first + 1 != selected) {
    state.console.WriteLine(kNotContiguous);
    ClearListMarks(state);
    return;
  }

  state.sort.sortMode = SortMode::kKey;
  SortTable(state, first, last);
  if (!state.subsetMode) command.modified = true;

  if (command.code == kCodeSortDuplicatesList || command.code == kCodeSortDuplicatesMove) {
    ClearListMarks(state);
    for (int p = first; p < last; ++p) {
      LineRecord& here = state.lines.Line(p);
      LineRecord& next = state.lines.Line(p + 1);
      const std::string_view a = SortKey(state, here);
      const std::string_view b = SortKey(state, next);
      if (!a.empty() && !b.empty() && a == b) {
        here.listMark = true;
        next.listMark = true;
      }
    }
  }
  if (command.code == kCodeSortDuplicatesList) {
    ListMarkedLines(state);
  } else {
    if (command.code == kCodeSortDuplicatesMove) ExchangeMarkedLines(state);
    if (command.echo)
      ListMarkedLines(state);
    else
      ClearListMarks(state);
  }

  // After the listing, so that it shows the numbers the lines had before.
  for (int p = first; p <= last; ++p) state.lines.Line(p).lineNumber = p;
}

}  // namespace tarnwick
