#include "operations/columns.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "selection/listing.h"
#include "selection/ranges.h"
#include "state/reasons.h"
#include "text/strings.h"

namespace tarnwick {

namespace {

// Column numbers of C beyond this lie past the end of every line; bounding
// them keeps the arithmetic small whatever was typed.
constexpr int kColumnBound = 2 * kMaxText;

// The field a text argument names: it begins at column b of the line (where
// text 1 was typed, or the column number written in front of it) and spans
// the w columns text 1 occupies.
struct Field {
  int b = 0;
  int w = 0;
};

Field TypedField(const CommandRecord& command) {
  Field field;
  field.b = command.number1 != 0 ? command.number1 : command.text1Start + command.windowColumn - 1;
  field.w = command.text1.Length();
  return field;
}

// The typed field, when it begins on the line. A text that would begin left
// of column 1 has no columns to go to: the caller refuses the command.
bool TakeTypedField(const EditorState& state, Field& field) {
  field = TypedField(state.command);
  return field.b >= 1;
}

// Blanks up to column length, when the text is shorter.
void PadTo(LineText& text, int length) {
  if (text.Length() < length) text.Append(std::string(static_cast<std::size_t>(length - text.Length()), ' '));
}

void NoteChange(EditorState& state, LineRecord& line) {
  line.listMark = state.command.echo;
  state.command.modified = true;
}

// The frame of O, II, A, C and MT: the per-line rule on every line of the
// range the filter selects, then the listing of the changed lines.
template <typename Filter, typename Rule>
void ForSelectedLines(EditorState& state, const CommandRow& row, Filter filter, Rule rule) {
  const LineSpan span = ResolveRange(state, row);
  for (int i = span.first; i <= span.last; ++i) {
    if (!filter(state, i)) continue;
    LineRecord& line = state.lines.Line(i);
    rule(line.text);
    NoteChange(state, line);
  }
  if (state.command.echo) ListMarkedLines(state);
}

// A second text counts as typed when its columns were set or it holds
// something. Both columns are 0 only when it was not typed: a typed empty
// text ends one column before it starts, and behind a column number left of
// the window its end alone can come to 0 (II 1/abc// with the window at 5).
bool SecondTextTyped(const CommandRecord& command) {
  return command.text2Start != 0 || command.text2End != 0 || !command.text2.Empty();
}

// MT: the field characters under the template digits 1 to 9, digit by digit
// and in template order; positions past the end of the line give nothing.
Text RearrangedField(TextView templ, TextView field) {
  Text result;
  if (templ.find('1') == TextView::npos) return result;
  const bool separated = templ.find(' ') != TextView::npos;
  for (Char digit = '1'; digit <= '9'; ++digit) {
    for (std::size_t k = 0; k < templ.size(); ++k) {
      if (templ[k] == digit && k < field.size()) result.Append(field[k]);
    }
    if (separated) result.Append(' ');
  }
  SquashBlanks(result);
  return result;
}

}  // namespace

bool CheckAlignAsterisk(EditorState& state, const CommandRow& row) {
  if (state.command.text1.View().find('*') == TextView::npos) return Refuse(state, Named(row, reason::kNeedsAsterisk));
  return true;
}

bool TakeOverlayLine(EditorState& state, const CommandRow& /*row*/) {
  CommandRecord& command = state.command;
  if (command.number3 < 1 || command.number3 > state.LineCount()) {
    return Refuse(state, reason::kNoSuchLine + std::to_string(command.number3));
  }
  command.firstLine = command.number3;
  command.lastLine = command.number3;
  command.number3 = 0;
  return true;
}

bool OverlayText(EditorState& state, const CommandRow& row) {
  const CommandRecord& command = state.command;
  Field field;
  if (!TakeTypedField(state, field)) return Refuse(state, reason::kTextLeftOfLine);
  const TextView replacement = SecondTextTyped(command) ? command.text2.View() : command.text1.View();
  const std::string shift(static_cast<std::size_t>(command.windowColumn - 1), ' ');
  ForSelectedLines(state, row, InCurrentDataset, [&](LineText& text) {
    PadTo(text, field.b - 1);
    text.Erase(field.b, field.w);
    text.Insert(field.b, replacement);
    if (row.rewritesLine) {
      text.Truncate(field.b + field.w - 1);
      text.Insert(1, shift);
    }
  });
  return true;
}

bool AlignText(EditorState& state, const CommandRow& row) {
  const CommandRecord& command = state.command;
  Field field;
  if (!TakeTypedField(state, field)) return Refuse(state, reason::kTextLeftOfLine);
  const std::size_t asterisk = command.text1.View().find('*');
  const int s = asterisk == TextView::npos ? 0 : static_cast<int>(asterisk);
  ForSelectedLines(state, row, InCurrentDataset, [&](LineText& text) {
    Text content(text.Sub(field.b, field.w));
    TrimLeadingBlanks(content);
    TrimTrailingBlanks(content);
    Text aligned(std::string(static_cast<std::size_t>(s), ' '));
    aligned.Append(content.View());
    FitWidth(aligned, field.w);
    text.Erase(field.b, field.w);
    text.Insert(field.b, aligned.View());  // appended when the line ends before b
  });
  return true;
}

bool CopyColumns(EditorState& state, const CommandRow& row) {
  const CommandRecord& command = state.command;
  // Columns below 1 do not exist: a copy starts at column 1 at the earliest
  // and goes in before column 1 at the earliest.
  const int from = std::clamp(command.text1Start, 1, kColumnBound);
  const int to = std::clamp(command.text1End, 0, kColumnBound);
  const int before = std::clamp(command.text2Start, 1, kColumnBound);
  ForSelectedLines(state, row, MatchesText, [&](LineText& text) {
    PadTo(text, before - 1);
    const Text copied(text.Sub(from, to - from + 1));
    text.Insert(before, copied.View());
  });
  return true;
}

bool RearrangeText(EditorState& state, const CommandRow& row) {
  const CommandRecord& command = state.command;
  Field field;
  if (!TakeTypedField(state, field)) return Refuse(state, reason::kTextLeftOfLine);
  ForSelectedLines(state, row, InCurrentDataset, [&](LineText& text) {
    const Text result = RearrangedField(command.text1.View(), text.Sub(field.b, field.w));
    text.Erase(field.b, field.w);
    text.Insert(field.b, result.View());
  });
  return true;
}

bool MakeLines(EditorState& state, const CommandRow& row) {
  CommandRecord& command = state.command;
  const int source = command.number3;
  if (source < 1 || source > state.LineCount()) return true;
  // The source passes the filter with text 1 set aside: the current
  // dataset, and blank when an empty text 1 asks for blank lines.
  if (!InCurrentDataset(state, source)) return true;
  if (command.text1Empty && !IsBlankText(state.lines.Line(source).text.View())) return true;

  const LineText copy = state.lines.Line(source).text;
  const LineSpan span = ResolveRange(state, row);
  for (int i = span.first; i <= span.last; ++i) {
    if (!MatchesText(state, i)) continue;
    LineRecord& line = state.lines.Line(i);
    line.text = copy;
    line.listMark = true;
    command.modified = true;
  }
  if (command.echo)
    ListMarkedLines(state);
  else
    ClearListMarks(state);
  return true;
}

}  // namespace tarnwick
