// Why a command is refused. The check or the operation that refuses records
// one of these short phrases (no capital, no full stop); the dispatcher alone
// shows it, after the rejection line on a terminal and as a line of its own
// on standard error in batch mode. A text that begins with a blank follows
// the command's name (Named). Every reason text stands here, once.
#pragma once

#include <string>
#include <string_view>

#include "state/command_row.h"
#include "state/state.h"

namespace tarnwick {

namespace reason {

// The command word and the command sets.
constexpr const char* kNoSuchCommand = "no such command";
constexpr const char* kDisabled = "disabled (see H DC)";
constexpr const char* kBlockedInSubsetMode = " cannot run in subset mode";
constexpr const char* kOnlyInSubsetMode = " works only in subset mode (see H SM)";
constexpr const char* kTakesNoArguments = " takes no arguments";
constexpr const char* kNeedsArguments = " needs arguments";
constexpr const char* kUnexpected = "unexpected ";  // followed by what was left, quoted

// Line ranges and the column number in front of the texts.
constexpr const char* kRangeStartsWithDash = "a range cannot start with -";
constexpr const char* kRangeNeedsNumber = "a range needs a number after -";
constexpr const char* kRangeBackwards = "a range cannot end before it starts";
constexpr const char* kColumnNeedsText = "a column number needs a text right after it";
constexpr const char* kNoSuchLine = "there is no line ";  // followed by the number

// Delimited texts.
constexpr const char* kTextNotClosed = "the text is not closed";
constexpr const char* kFirstTextNotClosed = "the first text is not closed";
constexpr const char* kSecondTextNotClosed = "the second text is not closed";
constexpr const char* kThirdTextNotClosed = "the third text is not closed";
constexpr const char* kTakesOneText = " takes one text";
constexpr const char* kTakesOneOrTwoTexts = " takes one or two texts";
constexpr const char* kTakesTwoTexts = " takes two texts";
constexpr const char* kTakesThreeTexts = " takes three texts";
constexpr const char* kTextLeftOfWindow = "the text starts left of the first shown column";
constexpr const char* kTextLeftOfLine = "the text would start left of column 1";
constexpr const char* kNeedsAsterisk = " needs a * in its text";

// Numbers. The quoted word comes first.
constexpr const char* kIsNotACount = " is not a count";
constexpr const char* kIsNotANumber = " is not a number";
constexpr const char* kIsNotALineNumber = " is not a line number";
constexpr const char* kNumberAfterGreater = "a number must follow >";
constexpr const char* kNeedsColumns = " needs the columns a-b c (after a dashed range: >a-b c)";
constexpr const char* kNeedsSourceLine = " needs a source line";
constexpr const char* kTabWidth = "the tab width must be 31 at most";

// The sort key.
constexpr const char* kTwoNumbersAtMost = " takes two numbers at most";
constexpr const char* kKeyStart = "the key start must be 1 to 160";
constexpr const char* kKeyLength = "the key length must be 1 to 160";
constexpr const char* kTakesNoLineRange = " takes no line range";
constexpr const char* kDirection = "the direction must be A or D";

// A pattern under a mask.
constexpr const char* kNeedsPatternAndMask = " needs a pattern and its mask";
constexpr const char* kPatternLength = "the pattern must be 1 to 31 characters";
constexpr const char* kMaskLength = "the pattern and the mask differ in length";
constexpr const char* kMaskCharacters = "the mask may hold only ? A E N X a e n x";
constexpr const char* kPatternMisfit = "the pattern does not fit its mask at character ";  // followed by the position

// Settings, datasets and the command sets.
constexpr const char* kWindowColumn = "the window column must be 1 to 159";
constexpr const char* kFillCharacter = " takes one character (a blank as ' ')";
constexpr const char* kAlreadyInSubsetMode = "already in subset mode";
constexpr const char* kNotInSubsetMode = "not in subset mode";

// Saving and restoring; the others are the system's own texts (strerror).
constexpr const char* kChangedOnDisk = "the file has changed since it was read";
constexpr const char* kNotReadWhole = "the file was not read whole";
constexpr const char* kCancelled = "cancelled";
constexpr const char* kNotARegularFile = "not a regular file";
constexpr const char* kNotAFileName = "not a file name";

// Shown where a refusal recorded no reason of its own; the tests see that
// none is left without one.
constexpr const char* kNoReasonGiven = "refused";

// Commands that ran but could not do what was asked.
constexpr const char* kBeyondLineCap = "the table would hold more than ";  // followed by the cap and " lines"
constexpr const char* kLinesSuffix = " lines";
constexpr const char* kNotContiguousReason = "the lines of the current dataset are not one stretch of the table";
constexpr const char* kOutOfMemoryReason = "not enough memory; the command was not completed";

}  // namespace reason

// Records why the command is refused, unless a reason was recorded already:
// the first check or step that failed is the one that tells. Gives false,
// the refusal, so that a check can end with return Refuse(...).
inline bool Refuse(EditorState& state, std::string_view why) {
  if (state.rejectReason.empty()) state.rejectReason = why;
  return false;
}

// A command that ran but could not do what was asked (its message says so on
// the screen): the run counts as failed and, in batch mode, the reason goes to
// standard error as a refusal's does. Gives true: the command is not refused.
inline bool NotDone(EditorState& state, std::string_view why) {
  if (state.notDoneReason.empty()) state.notDoneReason = why;
  return true;
}

// A reason that names the command: the row's name and the text.
inline std::string Named(const CommandRow& row, std::string_view text) {
  std::string named(*row.title != '\0' ? row.title : row.name);
  named.append(text);
  return named;
}

// What was typed, as a reason quotes it.
inline std::string Quoted(std::string_view typed) {
  std::string quoted = "\"";
  quoted.append(typed);
  quoted.push_back('"');
  return quoted;
}

}  // namespace tarnwick
