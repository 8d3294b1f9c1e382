/*
 * Reads counts, columns, line numbers and sort keys from the argument text into the command
 * record, fills in defaults and refuses what is out of range. The parsers work on a squashed or
 * cut copy of state.argumentText and blank or delete in the original what they have taken, so that
 * later checks in the row's chain do not read it again. CheckTabWidth, SetNewLinesDefaults,
 * KeepSortKey and CheckPatternMask read the record instead and must come after the parsers that
 * fill it.
 */
#include "selection/numeric_arguments.h"

#include <string>
#include <utility>

#include "selection/arguments.h"
#include "selection/mask.h"
#include "state/reasons.h"
#include "text/numbers.h"
#include "text/strings.h"

namespace tarnwick {

namespace {

constexpr int kMaxMask = 31;
constexpr int kMaxKeyColumn = 160;
constexpr int kDefaultTabWidth = 8;
constexpr int kLargestTabWidth = 31;

// The first 31 characters of the argument text, squashed: what C reads.
Text TripleWindow(const TextBase& args) {
  Text copy = args;
  copy.Truncate(kShortCapacity);
  SquashBlanks(copy);
  return copy;
}

}  // namespace

bool ParseCount(EditorState& state, const CommandRow& row) {
  LineText& args = state.argumentText;
  if (!StartsNumeric(args)) {
    return Refuse(state, Quoted(ExtractWord(Squashed(args.View()).View(), 1).Str()) + reason::kIsNotACount);
  }
  const Text copy = Squashed(args.View());
  if (copy.Empty()) return true;
  const ShortText typed = ExtractWord(copy.View(), 1);
  Text word = typed;
  // Only word loses its plus sign. typed keeps it, because the message quotes it and BlankOut has
  // to find in args what was typed.
  if (StartsWith(word, '+')) word.Erase(1, 1);
  if (!IsAllDigits(word.View())) return Refuse(state, Quoted(typed.Str()) + reason::kIsNotACount);
  BlankOut(typed.View(), args);
  // II's count is the line it rewrites, read up to the line cap.
  state.command.number3 = TakeBoundedNumber(word, row.rewritesLine ? LargestLineNumber(state) : kLargestNumber);
  return true;
}

bool CheckTabWidth(EditorState& state, const CommandRow& row) {
  CommandRecord& command = state.command;
  if (command.number3 < 0 || command.number3 > kLargestTabWidth) return Refuse(state, reason::kTabWidth);
  // A 0 also arrives here when no count was typed, since ParseCount then leaves number3 as the
  // cleared record has it.
  if (command.number3 == 0) command.number3 = kDefaultTabWidth;
  command.text1 = "\t";
  command.text2 = std::string(static_cast<std::size_t>(command.number3), ' ');
  // For IT with a width of 4, text1 becomes the four blanks and text2 the tab.
  if (row.replace == ReplaceStep::kBlanksToTabs) std::swap(command.text1, command.text2);
  return true;
}

bool ParseSignedNumber(EditorState& state, const CommandRow& /*row*/) {
  LineText& args = state.argumentText;
  Text copy = Squashed(args.View());
  if (copy.Empty()) return true;
  if (StartsWith(copy, '>')) {
    BlankOut(">", args);
    copy.Erase(1, 1);
    SquashBlanks(copy);
    if (copy.Empty()) return Refuse(state, reason::kNumberAfterGreater);
  }
  const std::string notANumber = Quoted(copy.Str()) + reason::kIsNotANumber;
  if (copy.View().find(' ') != TextView::npos) return Refuse(state, notANumber);  // must be the last word
  // Done while copy still has its plus sign, because args holds it too.
  BlankOut(copy.View(), args);
  if (StartsWith(copy, '+')) {
    copy.Erase(1, 1);
    if (copy.Empty()) return Refuse(state, notANumber);
  }
  // A single character is tested first: a lone minus has no second character for the next branch
  // to look at.
  if (copy.Length() == 1) {
    if (!IsDigit(copy.At(1))) return Refuse(state, notANumber);
  } else if (StartsWith(copy, '-')) {
    if (!IsDigit(copy.At(2))) return Refuse(state, notANumber);
  } else if (!IsDigit(copy.At(1))) {
    return Refuse(state, notANumber);
  }
  state.command.number2 = TakeBoundedNumber(copy);  // digits glued behind are ignored
  return true;
}

bool SetNewLinesDefaults(EditorState& state, const CommandRow& /*row*/) {
  CommandRecord& command = state.command;
  if (command.firstLine == 0) {
    command.firstLine = 1;
    command.lastLine = command.text1.Empty() ? 1 : state.LineCount();
    if (command.number2 == 0) command.number2 = command.text1.Empty() ? -1 : 1;
  }
  // Still 0 only when a range was given. A typed 0 cannot be told from no number, so here it
  // becomes 1 as well.
  if (command.number2 == 0) command.number2 = 1;
  return true;
}

// Reads two column numbers with a dash between them and then a third. Each piece is deleted from
// args before the window is taken again, which brings later characters into reach. The record gets
// its columns only after all three have passed.
bool ParseColumnTriple(EditorState& state, const CommandRow& row) {
  LineText& args = state.argumentText;
  Text copy = args;
  copy.Truncate(kShortCapacity);
  ReplaceFirst(" - ", "-", copy);
  const std::string needsColumns = Named(row, reason::kNeedsColumns);

  const Text a = ExtractWord(copy.View(), 1);
  if (!IsAllDigits(a.View())) return Refuse(state, needsColumns);
  DeleteFirst(a.View(), args);
  copy = TripleWindow(args);

  if (!StartsWith(copy, '-')) return Refuse(state, needsColumns);
  DeleteFirst("-", args);
  copy = TripleWindow(args);

  const Text b = ExtractWord(copy.View(), 1);
  if (!IsAllDigits(b.View())) return Refuse(state, needsColumns);
  // The first number and the dash are gone by now, so the first place where b occurs in args is b
  // itself, even when two columns are equal.
  DeleteFirst(b.View(), args);
  copy = TripleWindow(args);

  const Text c = ExtractWord(copy.View(), 1);
  if (!IsAllDigits(c.View())) return Refuse(state, needsColumns);
  DeleteFirst(c.View(), args);

  // Absolute columns; one beyond 32767 reads as 32767, beyond every line.
  state.command.text1Start = BoundedDigitsValue(a.View());
  state.command.text1End = BoundedDigitsValue(b.View());
  state.command.text2Start = BoundedDigitsValue(c.View());
  return true;
}

bool ParseTargetLine(EditorState& state, const CommandRow& row) {
  LineText& args = state.argumentText;
  if (IsBlankText(args.View())) return Refuse(state, Named(row, reason::kNeedsSourceLine));
  const Text copy = Squashed(args.View());
  // Also refused for more than one word.
  if (!IsAllDigits(copy.View())) return Refuse(state, Quoted(copy.Str()) + reason::kIsNotALineNumber);
  // Compared as a whole value: a number too large for 16 bits is out of range too.
  const int line = BoundedDigitsValue(copy.View(), LargestLineNumber(state));
  // With an empty table LineCount() is 0 and every number is refused.
  if (line < 1 || line > state.LineCount()) return Refuse(state, reason::kNoSuchLine + copy.Str());
  state.command.number3 = line;
  args.Clear();
  return true;
}

// Takes up to three words in free order: the first number is the key start, the second the length,
// and any other word the direction, the last one winning. So both "10 5 D" and "D 10 5" sort
// descending by columns 10 to 14.
bool ParseSortKey(EditorState& state, const CommandRow& row) {
  LineText& args = state.argumentText;
  const Text copy = Squashed(args.View());
  int keyStart = 1;
  int keyLength = kMaxKeyColumn;
  Text direction = "A";
  int numbers = 0;
  for (int k = 1; k <= 3; ++k) {
    Text word = ExtractWord(copy.View(), k);
    word.Truncate(9);
    if (word.Empty()) break;
    // Words are counted in copy, which stays whole, so deleting from args does not shift the word
    // that k stands for.
    DeleteFirst(word.View(), args);
    if (IsAllDigits(word.View())) {
      ++numbers;
      if (numbers == 1) {
        keyStart = BoundedDigitsValue(word.View());
      } else if (numbers == 2) {
        keyLength = BoundedDigitsValue(word.View());
      } else {
        return Refuse(state, Named(row, reason::kTwoNumbersAtMost));
      }
    } else {
      direction = word;
    }
  }
  if (keyStart < 1 || keyStart > kMaxKeyColumn) return Refuse(state, reason::kKeyStart);
  if (keyLength < 1 || keyLength > kMaxKeyColumn) return Refuse(state, reason::kKeyLength);
  // The key is cut at column 160: start 100 with the default length 160 gets length 61, columns
  // 100 to 160.
  if (keyStart + keyLength > kMaxKeyColumn) keyLength = kMaxKeyColumn + 1 - keyStart;
  SquashUpper(direction);
  if (direction.View() != "A" && direction.View() != "D") {
    // A word such as 2-* or * was meant as a range, which sorting does not take.
    const bool range = direction.View().find('-') != TextView::npos || direction.View().find('*') != TextView::npos;
    return Refuse(state, range ? Named(row, reason::kTakesNoLineRange) : std::string(reason::kDirection));
  }
  state.command.sortKeyStart = keyStart;
  state.command.sortKeyLength = keyLength;
  state.command.sortDescending = direction.View() == "D";
  return true;
}

bool KeepSortKey(EditorState& state, const CommandRow& /*row*/) {
  state.sort.sortKeyStart = state.command.sortKeyStart;
  state.sort.sortKeyLength = state.command.sortKeyLength;
  state.sort.sortDescending = state.command.sortDescending;
  return true;
}

// Ensures what the mask scan demands of its callers: a sample and mask of equal length, not empty,
// with mask characters only. The length test has to precede the loop, which reads both texts at
// the same position. Sample 1b under mask NN is refused with position 2.
bool CheckPatternMask(EditorState& state, const CommandRow& row) {
  const LineText& sample = state.command.text1;
  const LineText& mask = state.command.text2;
  if (sample.Empty() && mask.Empty()) return Refuse(state, Named(row, reason::kNeedsPatternAndMask));
  if (sample.Length() < 1 || sample.Length() > kMaxMask) return Refuse(state, reason::kPatternLength);
  if (sample.Length() != mask.Length()) return Refuse(state, reason::kMaskLength);
  for (int i = 1; i <= mask.Length(); ++i) {
    if (!IsMaskChar(mask.At(i))) return Refuse(state, reason::kMaskCharacters);
    if (!FitsMaskClass(mask.At(i), sample.At(i), state.charset)) {
      return Refuse(state, reason::kPatternMisfit + std::to_string(i));
    }
  }
  return true;
}

}  // namespace tarnwick
