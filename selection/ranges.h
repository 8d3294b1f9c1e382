// Turning a typed range into lines of the table in use (with the LF and LT
// pages), the line filters, context marking and the dataset exchange of the
// x-commands.
#pragma once

#include <algorithm>
#include <cstring>
#include <string_view>

#include "selection/mask.h"
#include "state/state.h"
#include "text/strings.h"

namespace tarnwick {

// Text columns a listing shows from windowColumn; searches look at no others.
constexpr int kWindowColumns = 70;

// first > last (as for an empty table) means no lines.
struct LineSpan {
  int first = 0;
  int last = 0;
};

// The lines a command works on, always inside 1..LineCount(); a row that
// pages (LF, LT) pages from its start line and moves currentLine.
LineSpan ResolveRange(EditorState& state, const CommandRow& row);
// The LF or LT page: the start line and up to 26 lines of the current dataset
// after it (forward) or before it (backward), fewer on a short terminal (the
// console's page). A start beyond the end counts as
// the last line; an empty table gives no lines. No paging at all is an
// internal error.
LineSpan PageRange(EditorState& state, Paging paging, int start);
// The 70 displayed columns of a line's text from windowColumn.
TextView DisplayedWindow(const EditorState& state, const LineRecord& line);
// A text looked for in the window of many lines, looked at once. Column
// gives the first column at which it lies wholly in the window of line
// that starts at column window, 0 when none: TextPosWithin(text, line,
// window, window + kWindowColumns - 1), by memchr for one character in a
// line of one byte a character, else by a TextFinder. The text's
// characters must outlive the finder.
class WindowFinder {
 public:
  explicit WindowFinder(TextView text);
  // Inline: the whole-table commands ask it of every line.
  int Column(TextView line, int window) const {
    if (!single_ || line.Width() != 1) return finder_.Within(line, window, window + kWindowColumns - 1);
    const int first = std::max(window, 1);
    const int last = std::min(window + kWindowColumns - 1, static_cast<int>(line.size()));
    if (last < first) return 0;
    const char* from = line.Narrow().data() + (first - 1);
    const void* at = std::memchr(from, static_cast<unsigned char>(byte_), static_cast<std::size_t>(last - first + 1));
    return at == nullptr ? 0 : first + static_cast<int>(static_cast<const char*>(at) - from);
  }

 private:
  TextFinder finder_;
  bool single_ = false;  // one character, which a text of one byte a character stores as byte_
  char byte_ = 0;
};
// Inline, as Column above.
inline bool InCurrentDataset(const EditorState& state, int i) {
  return state.lines.Line(i).dataset == state.command.currentDataset;
}
bool MatchesText(const EditorState& state, int i);
bool MatchesMask(EditorState& state, int i);
// The same with the sample and mask read once for many lines.
bool MatchesMask(EditorState& state, int i, FirstMaskMatches& matches);
void MarkWithContext(EditorState& state, int i);
void ExchangeMarkedLines(EditorState& state);
void ShowDatasetName(EditorState& state, bool primary);
const char* DatasetName(int dataset);  // "primary" or "hidden"
// 0 is the hidden dataset; every other value counts as primary, so the other
// dataset of anything but 0 is the hidden one.
inline int OtherDataset(int dataset) { return dataset == 0 ? 1 : 0; }

}  // namespace tarnwick
