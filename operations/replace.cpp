#include "operations/replace.h"

#include <string_view>

#include "selection/listing.h"
#include "selection/ranges.h"
#include "text/strings.h"

namespace tarnwick {

namespace {

constexpr int kModeDirect = 1;
constexpr int kModeTwoStep = 2;

// A direct replacement never lengthens the line, and the replacements seen
// so far all come to an end quickly; this bound only keeps an unforeseen
// rewriting cycle from holding the editor for ever.
constexpr long kMaxDirectReplacements = 1L << 20;

// Marks a visited line for the end-of-command listing and notes the change.
void NoteChange(EditorState& state, LineRecord& line) {
  line.listMark = state.command.echo;
  state.command.modified = true;
}

// R: the first occurrence of text 1 that lies wholly inside the displayed
// columns, found at place p by the selection. An empty text 1 (the filter
// then let only blank lines through) puts text 2 at the front.
void ReplaceFirstShown(EditorState& state, LineRecord& line, int p) {
  const CommandRecord& command = state.command;
  if (p == 0 && (!command.text1.Empty() || command.text2.Empty())) return;
  if (command.text1.Empty()) {
    line.text.Insert(1, command.text2.View());
  } else if (command.text1.Length() == 1 && command.text2.Length() == 1) {
    line.text.Set(p, command.text2.At(1));
  } else {
    line.text.Erase(p, command.text1.Length());
    line.text.Insert(p, command.text2.View());
  }
  NoteChange(state, line);
}

// Whether line i is one the command works on, as MatchesText says: in the
// current dataset, and text 1 in the displayed columns, whose first place
// goes to at (0 for an empty text 1). The place is found once, for the
// selection and for R.
bool Selected(const EditorState& state, const WindowFinder& text1, int i, int& at) {
  const CommandRecord& command = state.command;
  const LineRecord& line = state.lines.Line(i);
  if (line.dataset != command.currentDataset) return false;
  at = text1.Column(line.text.View(), command.windowColumn);
  return command.text1.Empty() ? MatchesText(state, i) : at != 0;
}

// RA decides once per command, before the first line: when text 2 could
// hold text 1 again after a replacement, every occurrence is first found and
// then replaced, so that what was put in is not replaced once more.
int ChooseReplaceMode(const CommandRecord& command) {
  const TextView oldText = command.text1.View();
  const TextView newText = command.text2.View();
  if (newText.size() > oldText.size()) return kModeTwoStep;
  if (newText.size() == oldText.size() && newText.find(oldText) != TextView::npos) return kModeTwoStep;
  return kModeDirect;
}

// Direct mode: the first occurrence is replaced again and again, so that
// occurrences formed by a replacement are replaced too (aaaa under aa -> a
// becomes a).
void ReplaceRepeatedly(const CommandRecord& command, LineText& text) {
  // One character by another (they differ, or the mode would be two-step):
  // a replacement forms no new occurrence, so one pass does the same.
  if (command.text1.Length() == 1 && command.text2.Length() == 1) {
    text.ReplaceAll(command.text1.At(1), command.text2.At(1));
    return;
  }
  ReplaceFirstRepeatedly(command.text2.View(), command.text1.View(), text, kMaxDirectReplacements);
}

// Two-step mode: the occurrences of text 1 in the line as it stands, taken
// from the left without overlapping, each become text 2. Rebuilding from the
// original positions gives what replacing by a one-character placeholder and
// then every placeholder by text 2 gives, and a character of code 0 already
// in the line stays as it is. The line is cut at its capacity as it grows,
// as after each single replacement.
void ReplaceEachOnce(const CommandRecord& command, LineText& text) {
  const TextView oldText = command.text1.View();
  if (oldText.empty()) return;
  // The line's own characters, kept as they were while the line is rebuilt.
  const LineText original = text;
  const TextView from = original.View();
  std::size_t found = from.find(oldText);
  if (found == TextView::npos) return;

  text.Clear();
  std::size_t done = 0;
  while (found != TextView::npos && !text.Full()) {
    text.Append(from.substr(done, found - done));
    text.Append(command.text2.View());
    done = found + oldText.size();
    found = from.find(oldText, done);
  }
  if (done < from.size()) text.Append(from.substr(done));
}

void ReplaceEveryOccurrence(EditorState& state, LineRecord& line) {
  const CommandRecord& command = state.command;
  if (command.replaceMode == kModeTwoStep)
    ReplaceEachOnce(command, line.text);
  else
    ReplaceRepeatedly(command, line.text);
  NoteChange(state, line);
}

}  // namespace

bool ReplaceText(EditorState& state, const CommandRow& row) {
  CommandRecord& command = state.command;
  if (row.replace == ReplaceStep::kEveryOccurrence) command.replaceMode = ChooseReplaceMode(command);
  const LineSpan span = ResolveRange(state, row);
  const WindowFinder text1(command.text1.View());
  const int w = command.windowColumn;
  // RA in direct mode, other than one character by another.
  const bool repeated = row.replace == ReplaceStep::kEveryOccurrence && command.replaceMode == kModeDirect &&
                        !command.text1.Empty() && !(command.text1.Length() == 1 && command.text2.Length() == 1);
  const RepeatedReplacer replacer(command.text2.View(), command.text1.View());
  for (int i = span.first; i <= span.last; ++i) {
    if (row.replace == ReplaceStep::kTabsToBlanks || row.replace == ReplaceStep::kBlanksToTabs) {
      // Text 1 is a tab, or number3 blanks (the tab width's check puts them
      // there): the selection and the change from one look at the line.
      LineRecord& line = state.lines.Line(i);
      if (line.dataset != command.currentDataset) continue;
      const int last = w + kWindowColumns - 1;
      if (row.replace == ReplaceStep::kTabsToBlanks ? ExpandTabsWithin(line.text, command.number3, w, last)
                                                    : CompressBlankCellsWithin(line.text, command.number3, w, last))
        NoteChange(state, line);
      continue;
    }
    if (repeated) {
      // Selected, then ReplaceRepeatedly, with one look at the line.
      LineRecord& line = state.lines.Line(i);
      if (line.dataset == command.currentDataset &&
          replacer.Within(line.text, kMaxDirectReplacements, w, w + kWindowColumns - 1))
        NoteChange(state, line);
      continue;
    }
    int at = 0;
    if (!Selected(state, text1, i, at)) continue;
    LineRecord& line = state.lines.Line(i);
    switch (row.replace) {
      case ReplaceStep::kFirstShown: ReplaceFirstShown(state, line, at); break;
      case ReplaceStep::kEveryOccurrence: ReplaceEveryOccurrence(state, line); break;
      case ReplaceStep::kTabsToBlanks:
      case ReplaceStep::kBlanksToTabs: break;  // done above
    }
  }
  if (command.echo) ListMarkedLines(state);
  return true;
}

}  // namespace tarnwick
