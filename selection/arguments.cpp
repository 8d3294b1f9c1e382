#include "selection/arguments.h"

#include <algorithm>
#include <string>

#include "state/reasons.h"
#include "text/numbers.h"
#include "text/strings.h"

namespace tarnwick {

namespace {

constexpr std::string_view kDigits = "0123456789";

// A tab typed in the argument text separates like the blank it stands for:
// the command word, the range and the column number may be followed by one.
constexpr std::string_view kWhite = " \t";

// Deletes the blanks and tabs at the start of s.
void TrimLeadingWhite(TextBase& s) {
  const int p = FirstNotIn(kWhite, s.View());
  s.Erase(1, p == 0 ? s.Length() : p - 1);
}

// Blanks positions 1..last of s.
void BlankUpTo(TextBase& s, int last) {
  for (int i = 1; i <= last && i <= s.Length(); ++i) s.Set(i, ' ');
}

// Consumes a single line number from args; rest is what follows the number
// in the squashed copy. The number is the first word: it is blanked with the
// blanks and tabs around it, so that a tab after the command word or after
// the line separates like a blank, as it does around a dashed range.
void ConsumeSingleLine(const TextBase& rest, TextBase& args) {
  if (rest.View() == ">") BlankOut(">", args);
  const Text word = ExtractWord(args.View(), 1);
  const std::size_t at = args.View().find(word.View());
  if (!word.Empty() && at != TextView::npos) {
    int end = static_cast<int>(at) + word.Length();
    while (end < args.Length() && (args.At(end + 1) == ' ' || args.At(end + 1) == '\t')) ++end;
    BlankUpTo(args, end);
  }
  if (word.View() == ">") BlankOut(">", args);
}

// The digits without leading zeros (a lone 0 stays).
TextView Significant(TextView digits) {
  std::size_t first = 0;
  while (first + 1 < digits.size() && digits[first] == '0') ++first;
  return digits.substr(first);
}

// An all-digit text whose value lies beyond kLargestNumber.
bool TooLarge(TextView digits) {
  const TextView significant = Significant(digits);
  return significant.size() > 5 || TextToInt(significant) > kLargestNumber;
}

// Why count delimiters do not suit the row: a text left open, or more
// texts than the command takes.
std::string DelimiterReason(const CommandRow& row, int count) {
  const DelimiterRange wanted = row.delimiters;
  if (count < wanted.least) {
    if (wanted.least == 2) return reason::kTextNotClosed;
    if (count <= 1) return reason::kFirstTextNotClosed;
    return count == 2 ? reason::kSecondTextNotClosed : reason::kThirdTextNotClosed;
  }
  if (wanted.most <= 2) return Named(row, reason::kTakesOneText);
  if (wanted.least == 2) return Named(row, reason::kTakesOneOrTwoTexts);
  return Named(row, wanted.most == 3 ? reason::kTakesTwoTexts : reason::kTakesThreeTexts);
}

}  // namespace

int BoundedDigitsValue(TextView digits, int largest) {
  if (!TooLarge(digits)) return static_cast<int>(TextToInt(Significant(digits)));
  const TextView significant = Significant(digits);
  if (significant.size() > 6) return largest;
  return std::max(std::min(static_cast<int>(TextToInt(significant)), largest), kLargestNumber);
}

int TakeBoundedNumber(TextBase& s, int largest) {
  // Look at the digits TakeSignedNumber is about to read, on a copy that is
  // normalised the same way, to tell a too-large number from a typed 0.
  Text probe = s;
  bool negative = false;
  if (StartsWith(probe, ' ')) SquashBlanks(probe);
  if (StartsWith(probe, '-')) {
    negative = true;
    probe.Erase(1, 1);
    if (StartsWith(probe, ' ')) SquashBlanks(probe);
  }
  int digits = 0;
  while (IsDigit(probe.At(digits + 1))) ++digits;
  const bool tooLarge = digits > 0 && TooLarge(probe.Sub(1, digits));
  const int value = TakeSignedNumber(s);
  if (!tooLarge) return value;
  // Beyond 32767 TakeSignedNumber gives 0: a line number up to a larger cap
  // is read from the digits themselves.
  const TextView significant = Significant(probe.Sub(1, digits));
  const int wide = significant.size() > 6 ? largest : std::min(static_cast<int>(TextToInt(significant)), largest);
  const int bounded = std::max(wide, kLargestNumber);
  return negative ? -bounded : bounded;
}

int LargestLineNumber(const EditorState& state) { return std::max(state.maxLines, kLargestNumber); }

void DeleteFirst(TextView part, TextBase& s) { ReplaceFirst("", part, s); }

bool StartsWith(const TextBase& s, Char c) { return !s.Empty() && s.At(1) == c; }

void BlankOut(TextView part, TextBase& s) {
  // Blanking blanks changes nothing; skipping it also keeps ReplaceFirst's
  // guard for full texts from firing.
  if (part.find_first_not_of(' ') == TextView::npos) return;
  ReplaceFirst(std::string(part.size(), ' '), part, s);
}

bool StartsNumeric(TextBase& s) {
  const int p = FirstNotIn(kWhite, s.View());
  if (p == 0) return true;
  const Char c = s.At(p);
  if (IsDigit(c)) return true;
  if (c == '>') {
    s.Set(p, ' ');
    return true;
  }
  return false;
}

Text SliceText(TextView s, int a, int b) {
  if (a <= 0 || b < a || b > static_cast<int>(s.size())) return {};
  return Text(s.substr(static_cast<std::size_t>(a - 1), static_cast<std::size_t>(b - a + 1)));
}

void ExpandEscapes(TextBase& t, int& end) {
  if (t.View().find("&&") == TextView::npos) return;
  const int before = t.Length();
  while (ReplaceFirst("\t", "&&Tab", t)) {
  }
  while (ReplaceFirst("\r", "&&Car", t)) {
  }
  end -= before - t.Length();
}

bool HasArguments(EditorState& state, const CommandRow& row) {
  if (IsBlankText(state.argumentText.View())) return Refuse(state, Named(row, reason::kNeedsArguments));
  return true;
}

bool NothingLeft(EditorState& state, const CommandRow& row) {
  const Text left = Squashed(state.argumentText.View());
  if (!left.Empty()) {
    // As the whole chain of a row, it says that the command takes none.
    if (row.checks.front() == NothingLeft) return Refuse(state, Named(row, reason::kTakesNoArguments));
    return Refuse(state, reason::kUnexpected + Quoted(left.Str()));
  }
  state.argumentText.Clear();
  return true;
}

bool ParseLineRange(EditorState& state, const CommandRow& row) {
  CommandArguments& cmd = state.command;
  LineText& args = state.argumentText;
  const int lineCount = state.LineCount();
  cmd.firstLine = 0;
  cmd.lastLine = lineCount;

  Text copy = Squashed(args.View());
  if (copy.Empty()) {
    BlankUpTo(args, args.Length());  // a tab after the command word separates like a blank
    return true;
  }
  const Char first = copy.At(1);

  if (first == '>') {  // no range; the '>' only separates
    BlankOut(">", args);
    return true;
  }

  if (first == '*') {  // the last line
    cmd.firstLine = lineCount;
    const int p = FirstNotIn("* >\t", args.View());
    if (p == 0) {
      args.Clear();
    } else {
      BlankUpTo(args, p - 1);
    }
    return true;
  }
  if (first == '-') return Refuse(state, reason::kRangeStartsWithDash);
  if (!IsDigit(first)) return true;  // no range given

  // Digits glued to something other than a blank, '-' or '>' are a column
  // number in front of a text, not a line.
  const int p = FirstNotIn(kDigits, copy.View());
  if (p > 0) {
    const Char after = copy.At(p);
    if (after != ' ' && after != '-' && after != '>') return true;
  }

  cmd.firstLine = TakeBoundedNumber(copy, LargestLineNumber(state));
  if (cmd.firstLine == 0) cmd.firstLine = 1;
  if (cmd.firstLine > lineCount) cmd.firstLine = lineCount;

  if (!StartsWith(copy, '-')) {  // a single line
    ConsumeSingleLine(copy, args);
    cmd.lastLine = cmd.firstLine;
    return true;
  }

  // A dashed range: n-m or n-*.
  copy.Erase(1, 1);
  if (copy.Empty()) return Refuse(state, reason::kRangeNeedsNumber);
  if (StartsWith(copy, '*')) {
    copy.Erase(1, 1);
  } else if (IsDigit(copy.At(1))) {
    cmd.lastLine = TakeBoundedNumber(copy, LargestLineNumber(state));
    if (cmd.lastLine < cmd.firstLine) return Refuse(state, reason::kRangeBackwards);
    if (cmd.lastLine > lineCount) cmd.lastLine = lineCount;
  } else {
    return Refuse(state, reason::kRangeNeedsNumber);
  }

  // Consume the range: everything up to the first character that cannot be
  // part of it. A '>' there goes with the range; digits glued to a following
  // text stay for the column number.
  int q = FirstNotIn("1234567890 \t-*", args.View());
  if (q >= 3 && args.At(q) == '>') {
    BlankUpTo(args, q);
  } else if (q >= 3) {
    --q;
    while (q > 2 && IsDigit(args.At(q))) --q;
    BlankUpTo(args, q);
  } else if (row.keepsRangeTail) {
    args = copy;  // what followed the range, such as the source line of ML
  } else {
    args.Clear();
  }
  return true;
}

bool ParseTextColumn(EditorState& state, const CommandRow& /*row*/) {
  Text copy = state.argumentText;
  TrimLeadingWhite(copy);
  if (copy.Empty() || !IsDigit(copy.At(1))) return true;
  const int i = FirstNotIn(kDigits, copy.View());
  if (i == 0) return Refuse(state, reason::kColumnNeedsText);  // a bare number where texts must follow
  const ShortText digits = copy.Sub(1, i - 1);
  DeleteFirst(digits.View(), state.argumentText);
  state.command.number1 = BoundedDigitsValue(digits.View());
  return true;
}

bool ParseDelimitedTexts(EditorState& state, const CommandRow& row) {
  CommandArguments& cmd = state.command;
  LineText& args = state.argumentText;

  // Only blanks are skipped: a tab in front of the texts is their
  // delimiter, as any other character there would be.
  Text copy = args;
  TrimLeadingBlanks(copy);
  if (copy.Empty()) return true;
  const Char delimiter = copy.At(1);
  if (IsDigit(delimiter) || delimiter == '-' || delimiter == '>') return true;

  // A character typed at position q stands in relative column q - 5; a text
  // runs from the character after one delimiter to the one before the next.
  int count = 0;
  for (int q = 1; q <= args.Length(); ++q) {
    if (args.At(q) != delimiter) continue;
    ++count;
    switch (count) {
      case 1:
        cmd.text1Start = q - 4;
        break;
      case 2:
        cmd.text1End = q - 6;
        cmd.text2Start = q - 4;
        break;
      case 3:
        cmd.text2End = q - 6;
        cmd.text3Start = q - 4;
        break;
      case 4:
        cmd.text3End = q - 6;
        break;
      default:
        break;
    }
  }
  const int complete = count >= 4 ? 3 : (count > 0 ? count - 1 : 0);

  // A column number in front moves text 1 to that absolute column; the other
  // texts keep their distance from it.
  if (cmd.number1 != 0) {
    const int shift = cmd.number1 - cmd.text1Start - state.command.windowColumn + 1;
    int* starts[3] = {&cmd.text1Start, &cmd.text2Start, &cmd.text3Start};
    int* ends[3] = {&cmd.text1End, &cmd.text2End, &cmd.text3End};
    for (int k = 0; k < complete; ++k) {
      *starts[k] += shift;
      *ends[k] += shift;
    }
  }
  if (complete < 3) cmd.text3Start = cmd.text3End = 0;
  if (complete < 2) cmd.text2Start = cmd.text2End = 0;
  if (complete < 1) cmd.text1Start = cmd.text1End = 0;

  if (row.textInWindow && cmd.text1Start <= 0) {
    return Refuse(state, complete == 0 ? DelimiterReason(row, count) : std::string(reason::kTextLeftOfWindow));
  }

  // The texts, read from the copy behind the first delimiter; positions in it
  // are columns counted from text 1.
  copy.Erase(1, 1);
  LineText* texts[3] = {&cmd.text1, &cmd.text2, &cmd.text3};
  int starts[3] = {cmd.text1Start, cmd.text2Start, cmd.text3Start};
  int* ends[3] = {&cmd.text1End, &cmd.text2End, &cmd.text3End};
  for (int k = 0; k < complete; ++k) {
    *texts[k] = SliceText(copy.View(), starts[k] - cmd.text1Start + 1, *ends[k] - cmd.text1Start + 1);
    ExpandEscapes(*texts[k], *ends[k]);
  }
  if (cmd.text1.Empty()) cmd.text1Empty = true;

  BlankUpTo(args, LastCharPos(delimiter, args.View()));

  if (count < row.delimiters.least || count > row.delimiters.most) return Refuse(state, DelimiterReason(row, count));
  return true;
}

}  // namespace tarnwick
