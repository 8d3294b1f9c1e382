/*
 * Turns a typed range or a page into a span of existing lines, tests single lines against a
 * command's text or mask, and marks or moves lines. A span may include lines of the other dataset,
 * so the tests and the marking check the dataset of each line themselves. MarkWithContext sets
 * listMark, and ExchangeMarkedLines later reads it to decide which lines change dataset.
 */
#include "selection/ranges.h"

#include <string>

#include "state/prompts.h"
#include "selection/mask.h"
#include "text/strings.h"

namespace tarnwick {

namespace {

constexpr const char* kPageCodeCheck = "Logic 6894";
constexpr const char* kPageBoundsCheck = "temp logic";

// No lines at all: a span that every first..last loop skips.
constexpr LineSpan kNoLines{1, 0};

}  // namespace

LineSpan ResolveRange(EditorState& state, const CommandRow& row) {
  CommandRecord& command = state.command;
  const int count = state.LineCount();
  LineSpan span{command.firstLine, command.lastLine};

  if (row.paging == Paging::kForward) {
    span = PageRange(state, row.paging, command.firstLine != 0 ? command.firstLine : command.currentLine);
    // The next LF without a range therefore starts with the last line of this page.
    if (count > 0) command.currentLine = span.last;
  } else if (row.paging == Paging::kBackward) {
    span = PageRange(state, row.paging, command.firstLine != 0 ? command.firstLine : count);
    if (count > 0) command.currentLine = span.first;
  }

  if (count == 0) return kNoLines;
  // The empty table has to be dealt with before this, as no line could satisfy the limits. In a
  // table of ten lines, 0..0 (no range) becomes 1..1 and 8..3 becomes 8..8.
  if (span.first < 1) span.first = 1;
  if (span.first > count) span.first = count;
  if (span.last < 1) span.last = 1;
  if (span.last > count) span.last = count;
  if (span.last < span.first) span.last = span.first;
  return span;
}

LineSpan PageRange(EditorState& state, Paging paging, int start) {
  if (paging == Paging::kNone) TerminatingError(state, kPageCodeCheck);

  const int count = state.LineCount();
  if (count == 0) return kNoLines;
  // currentLine is not moved when lines are deleted or the table is
  // replaced, so a start can lie beyond the end: it counts as the last line.
  if (start > count) start = count;
  if (start < 1) start = 1;

  // Lines of the current dataset beyond the start line: 26, or fewer on a
  // terminal too short to show them with the ruler and the prompt.
  const int beyond = state.console.PageLines() - 1;
  const bool forward = paging == Paging::kForward;
  const int step = forward ? 1 : -1;
  const int stop = forward ? count : 1;
  int e = start;
  int counted = 0;
  while (e != stop && counted < beyond) {
    e += step;
    if (InCurrentDataset(state, e)) ++counted;
  }

  LineSpan span = forward ? LineSpan{start, e} : LineSpan{e, start};
  if (span.first == 0 && span.last != 0) span.first = 1;
  if (span.first < 1 || span.first > count || span.last < 1 || span.last > count) {
    state.console.WriteLine("lnS=" + std::to_string(span.first) + " lnF=" + std::to_string(span.last));
    TerminatingError(state, kPageBoundsCheck);
  }
  return span;
}

TextView DisplayedWindow(const EditorState& state, const LineRecord& line) {
  return line.text.Sub(state.command.windowColumn, kWindowColumns);
}

WindowFinder::WindowFinder(TextView text) : finder_(text) {
  if (text.size() == 1 && StorageWidth(text[0]) == 1) {
    single_ = true;
    // A kept byte is turned back into its plain value, since Column compares byte_ with the stored
    // bytes of the line.
    byte_ = static_cast<char>(IsKeptByte(text[0]) ? text[0] - kByteEscape : text[0]);
  }
}

bool MatchesText(const EditorState& state, int i) {
  if (!InCurrentDataset(state, i)) return false;
  const CommandRecord& command = state.command;
  const LineRecord& line = state.lines.Line(i);
  // Without a text 1 every line of the dataset matches, unless text1Empty is set: then only blank
  // lines do, judged by the whole line and not the window.
  if (command.text1.Empty()) return !command.text1Empty || IsBlankText(line.text.View());
  return DisplayedWindow(state, line).find(command.text1.View()) != TextView::npos;
}

bool MatchesMask(EditorState& state, int i) {
  FirstMaskMatches matches(state, state.command.text1.View(), state.command.text2.View());
  return MatchesMask(state, i, matches);
}

bool MatchesMask(EditorState& state, int i, FirstMaskMatches& matches) {
  if (!InCurrentDataset(state, i)) return false;
  return matches.In(DisplayedWindow(state, state.lines.Line(i))) > 0;
}

void MarkWithContext(EditorState& state, int i) {
  const int n = state.command.number2;
  int lo = n < 0 ? i + n : i;
  int hi = n < 0 ? i : i + n;
  if (lo < 1) lo = 1;
  if (hi > state.LineCount()) hi = state.LineCount();
  for (int k = lo; k <= hi; ++k) {
    if (InCurrentDataset(state, k)) state.lines.Line(k).listMark = true;
  }
}

void ExchangeMarkedLines(EditorState& state) {
  bool moved = false;
  for (int i = 1; i <= state.LineCount(); ++i) {
    LineRecord& line = state.lines.Line(i);
    if (!line.listMark) continue;
    // listMark stays set, so a second call would move the same lines back.
    line.dataset = static_cast<uint8_t>(OtherDataset(line.dataset));
    moved = true;
  }
  CommandRecord& command = state.command;
  // Unless xStay is set, the current dataset follows the moved lines; when none was marked it
  // stays.
  if (moved && !command.xStay) {
    command.currentDataset = OtherDataset(command.currentDataset);
    ShowDatasetName(state, command.currentDataset != 0);
  }
}

void ShowDatasetName(EditorState& state, bool primary) {
  Tell(state, std::string(" ") + DatasetName(primary ? 1 : 0) + " dataset");
}

const char* DatasetName(int dataset) { return dataset == 0 ? "hidden" : "primary"; }

}  // namespace tarnwick
