#include "operations/columns.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "selection/listing.h"
#include "selection/ranges.h"
#include "state/reasons.h"
#include "text/cells.h"
#include "text/strings.h"

namespace tarnwick {

namespace {

// Column numbers of C beyond this lie past the end of every line; bounding
// them keeps the arithmetic small whatever was typed.
constexpr int kColumnBound = 2 * kMaxText;

// The field a text argument names on one line: columns b to b + w - 1.
struct Field {
  int b = 0;
  int w = 0;
};

// Whether the texts were placed by a column number typed in front of them
// rather than by where they were typed.
bool ByColumnNumber(const CommandRecord& command) { return command.number1 != 0; }

// With a column number the field begins at that column and spans as many
// columns as text 1 has characters.
Field NumberedField(const CommandRecord& command) { return {command.number1, command.text1.Length()}; }

// Typed under a listing, the field is the characters the listing of the line
// shows in the cells text 1 was typed in: a wide character under either of
// its cells, a tab under any cell of its expansion, an accent with the
// letter it stands on.
Field FieldOn(const CommandRecord& command, const ListedCells& cells) {
  const ColumnSpan span = cells.ColumnsUnder(command.text1Start, command.text1End);
  return {span.first, span.count};
}

// The line as its listing shows it, as far as the cells text 1 was typed in.
ListedCells TypedCellsOf(const EditorState& state, const LineText& text) {
  const CommandRecord& command = state.command;
  return ListedCells(text.View(), command.windowColumn, state.charset, std::max(command.text1Start, command.text1End));
}

// Whether the field begins on the line. A text that would begin left of
// column 1 has no columns to go to: the caller refuses the command. Left of
// the window a cell is a column, whatever the line holds.
bool FieldOnLine(const CommandRecord& command) {
  return (ByColumnNumber(command) ? command.number1 : command.text1Start + command.windowColumn - 1) >= 1;
}

// The relative cells text 1 stands in, as it was typed, into spans.
void TypedTemplate(const EditorState& state, CellSpan* spans) {
  const CommandRecord& command = state.command;
  constexpr int kToRelative = kListedTextCell - 1;
  LayOutCells(command.text1.View(), command.text1Start + kToRelative, state.charset, spans);
  for (int k = 0; k < command.text1.Length(); ++k) {
    spans[k].first -= kToRelative;
    spans[k].last -= kToRelative;
  }
}

// The field's characters without the blanks at either end (tabs stay).
Text TrimmedContent(const LineText& text, const Field& field) {
  Text content(text.Sub(field.b, field.w));
  TrimLeadingBlanks(content);
  TrimTrailingBlanks(content);
  return content;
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

// MT typed under the listing: each character of the field goes with the
// first template character that stands over any of its cells, and the
// characters under the digits 1 to 9 are taken digit by digit, in the
// order of the line. Columns past the end of the line give nothing.
Text RearrangedCells(TextView templ, const CellSpan* typed, const LineText& line, const ListedCells& cells,
                     const Field& field) {
  Text result;
  if (templ.find('1') == TextView::npos) return result;
  const bool separated = templ.find(' ') != TextView::npos;
  Char digits[kMaxText];
  const int last = std::min(field.b + field.w - 1, line.Length());
  for (int column = field.b; column <= last; ++column) {
    const CellSpan span = cells.SpanOf(column);
    std::size_t t = 0;
    while (t < templ.size() && (typed[t].last < span.first || typed[t].first > span.last)) ++t;
    digits[column - field.b] = t < templ.size() ? templ[t] : Char{0};
  }
  for (Char digit = '1'; digit <= '9'; ++digit) {
    for (int column = field.b; column <= last; ++column) {
      if (digits[column - field.b] == digit) result.Append(line.At(column));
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
  if (!FieldOnLine(command)) return Refuse(state, reason::kTextLeftOfLine);
  const TextView replacement = SecondTextTyped(command) ? command.text2.View() : command.text1.View();
  const std::string shift(static_cast<std::size_t>(command.windowColumn - 1), ' ');
  ForSelectedLines(state, row, InCurrentDataset, [&](LineText& text) {
    const Field field = ByColumnNumber(command) ? NumberedField(command) : FieldOn(command, TypedCellsOf(state, text));
    PadTo(text, field.b - 1);
    text.Erase(field.b, field.w);
    text.Insert(field.b, replacement);
    if (row.rewritesLine) {
      // The line ends where text 1 does, put in the field's place.
      text.Truncate(field.b + command.text1.Length() - 1);
      text.Insert(1, shift);
    }
  });
  return true;
}

bool AlignText(EditorState& state, const CommandRow& row) {
  const CommandRecord& command = state.command;
  if (!FieldOnLine(command)) return Refuse(state, reason::kTextLeftOfLine);
  const std::size_t asterisk = command.text1.View().find('*');
  const int s = asterisk == TextView::npos ? 0 : static_cast<int>(asterisk);
  CellSpan typed[kMaxText];
  if (!ByColumnNumber(command)) TypedTemplate(state, typed);
  ForSelectedLines(state, row, InCurrentDataset, [&](LineText& text) {
    Field field;
    Text aligned;
    if (ByColumnNumber(command)) {
      field = NumberedField(command);
      aligned = std::string(static_cast<std::size_t>(s), ' ');
      aligned.Append(TrimmedContent(text, field).View());
      FitWidth(aligned, field.w);
    } else {
      // In cells: the content starts in the asterisk's cell, and the field
      // keeps the cells it takes on the screen.
      const ListedCells cells = TypedCellsOf(state, text);
      field = FieldOn(command, cells);
      const int first = cells.SpanOf(field.b).first;
      const int last = field.w > 0 ? cells.SpanOf(field.b + field.w - 1).last : first - 1;
      aligned = std::string(static_cast<std::size_t>(std::max(typed[s].first - first, 0)), ' ');
      aligned.Append(TrimmedContent(text, field).View());
      FitCells(aligned, first + kListedTextCell - 1, last - first + 1, state.charset);
    }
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
  if (!FieldOnLine(command)) return Refuse(state, reason::kTextLeftOfLine);
  CellSpan typed[kMaxText];
  if (!ByColumnNumber(command)) TypedTemplate(state, typed);
  ForSelectedLines(state, row, InCurrentDataset, [&](LineText& text) {
    Field field;
    Text result;
    if (ByColumnNumber(command)) {
      field = NumberedField(command);
      result = RearrangedField(command.text1.View(), text.Sub(field.b, field.w));
    } else {
      const ListedCells cells = TypedCellsOf(state, text);
      field = FieldOn(command, cells);
      result = RearrangedCells(command.text1.View(), typed, text, cells, field);
    }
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
