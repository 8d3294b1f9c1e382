#include "editor/dispatcher.h"

#include <new>
#include <string>

#include "state/command_codes.h"
#include "editor/command_table.h"
#include "state/messages.h"
#include "state/prompts.h"
#include "state/reasons.h"
#include "state/undo.h"
#include "selection/arguments.h"
#include "text/strings.h"

namespace tarnwick {

namespace {

// Q... becomes Q (the rest is dropped); H... becomes the help command with
// its topic words.
void NormaliseHelpQuit(TextBase& c, LineText& argumentText) {
  const Char first = c.At(1);
  if (first == 'Q' || first == 'q') {
    c = "Q";
    argumentText = "Q";
    return;
  }
  if (CountWords(c.View()) <= 1) {
    c = "H";
    argumentText = "H";
    return;
  }
  const ShortText word(ExtractWord(argumentText.View(), 1));
  ReplaceFirst("H", word.View(), argumentText);
  c = Squashed(argumentText.View());
}

// A line that begins with a line number becomes II for that line: the "001"
// mark is the column number in front of the typed text, so the text goes to
// column 1 (II then moves it right by the window column less one).
void NumberShorthand(TextBase& c, LineText& argumentText) {
  if (c.Empty() || !IsAllDigits(c.View())) return;
  bool onlyNumber = false;
  int n;
  if (IsBlankText(argumentText.View())) {
    n = argumentText.Length();
    onlyNumber = n == c.Length();
  } else {
    n = FirstNotIn(" ", argumentText.View());
  }
  // Built in a longer working copy: on a long line the blanks and the mark
  // put in front would otherwise push the line number at the end partly out,
  // and a cut "12" read as "1" would give the text to line 1.
  Text work(argumentText.View());
  if (n < 6) {
    work.Insert(1, std::string(static_cast<std::size_t>(6 - n), ' '));
  } else if (c.Length() == 5 && n == 7) {
    work.Erase(1, 1);
  }
  n = 6;
  if (onlyNumber) n = 7;
  work.Insert(n, "001\n");
  const std::string number = "\n " + c.Str();
  // The typed text gives way to the line number at the line's capacity.
  work.Truncate(argumentText.Capacity() - static_cast<int>(number.size()));
  work.Append(number);
  argumentText = work;
  c = "II";
}

// NL followed by a line number and one more word: the second word is the
// count, also after a dashed range (NL 1-5 2). Whatever the second word is:
// one that is no count (NL 5 /x/, NL 1 >2) makes the command invalid.
void NewLinesShorthand(const TextBase& c, LineText& argumentText) {
  if (!(c == "NL") || IsBlankText(argumentText.View())) return;
  const int p = FirstNotIn(" ", argumentText.View());
  if (p <= 0 || !IsDigit(argumentText.At(p))) return;
  if (CountWords(argumentText.View()) != 2) return;
  // " >" goes in directly behind the first word. A line too full to take it
  // is left as typed rather than losing its last characters.
  if (argumentText.Length() + 2 > argumentText.Capacity()) return;
  const Text word = ExtractWord(argumentText.View(), 1);
  const int at = TextPosFrom(word.View(), 1, argumentText.View());
  if (at > 0) argumentText.Insert(at + word.Length(), " >");
}

// L or LX followed by one plain word that begins with a letter (of the
// locale's alphabet in a UTF-8 locale) searches for it.
void SearchShorthand(LineText& argumentText, Charset charset) {
  const Text a = Squashed(argumentText.View());
  if (a.Empty() || CharPosFrom(' ', 1, a.View()) > 0 || CharPosFrom('/', 1, a.View()) > 0 ||
      !IsLetterIn(a.At(1), charset)) {
    return;
  }
  Text search = "/";
  search.Append(a.View());
  search.Append('/');
  argumentText = search;
}

}  // namespace

bool RunChecks(EditorState& state, const CommandRow& row) {
  for (ArgumentCheck check : row.checks) {
    if (check == nullptr) break;
    if (!check(state, row)) return false;
  }
  return true;
}

namespace {

// Memory ran out inside a command. The table is whole (records are replaced,
// never half-built), but the command may have changed some lines and left
// marks: the marks go, the lines are numbered by position again, and the
// changes count as unsaved. The program goes on.
void SettleAfterMemoryFailure(EditorState& state) {
  for (LineTable* table : {&state.lines, &state.parkedTable}) {
    for (int i = 1; i <= table->Count(); ++i) {
      table->Line(i).listMark = false;
      table->Line(i).deleteMark = false;
    }
  }
  if (!state.subsetMode) Renumber(state.lines);
  state.pendingCommand.Clear();
  state.command.modified = true;
  state.command.code = code::kRejected;
  Tell(state, " not enough memory - command not completed");
  NotDone(state, reason::kOutOfMemoryReason);
}

// Why a command was refused before its checks ran: the word is no command's,
// the command is disabled, or subset mode keeps it from running.
std::string RefusalBeforeChecks(const EditorState& state, int entered) {
  const CommandRow* row = RowForCode(entered);
  if (row == nullptr) return reason::kNoSuchCommand;
  if (state.subsetMode && BlockedInSubsetMode(entered)) return Named(*row, reason::kBlockedInSubsetMode);
  if (!state.subsetMode && OnlyInSubsetMode(entered)) return Named(*row, reason::kOnlyInSubsetMode);
  return reason::kDisabled;
}

// In batch mode a reason goes to standard error with the line's number in
// the input and the line as typed.
void WriteReasonLine(EditorState& state, const LineText& typed, int lineNumber, std::string_view why) {
  state.console.WriteError(kErrorAtLine + std::to_string(lineNumber) + ": " + typed.Str() + ": " + std::string(why));
}

// The rejection line, then its reason: on a terminal on a line of its own
// below it; in batch mode, where the transcript stays as it is, on standard
// error with the line's number in the input and the line as typed.
void ReportRejection(EditorState& state, const LineText& typed, int lineNumber) {
  Console& console = state.console;
  const int entered = state.command.enteredCode;
  if (state.subsetMode &&
      (state.disabledCommands.test(static_cast<std::size_t>(entered)) || BlockedInSubsetMode(entered))) {
    Beep(state);
    console.WriteLine(kSubsetDisabled);
  } else {
    console.WriteLine(kInvalidCommand);
  }
  const std::string why = state.rejectReason.empty() ? reason::kNoReasonGiven : state.rejectReason;
  if (console.Batch()) {
    WriteReasonLine(state, typed, lineNumber, why);
  } else {
    console.WriteLine("   " + why);
  }
}

}  // namespace

Text PrepareCommand(EditorState& state, TextView line) {
  CommandRecord& command = state.command;
  state.argumentText = line;
  ResetCommandRecord(command);
  state.rejectReason.clear();
  state.notDoneReason.clear();
  state.pendingCommand.Clear();

  Text c = Squashed(state.argumentText.View());
  if (!c.Empty() && (c.At(1) == 'H' || c.At(1) == 'h' || c.At(1) == 'Q' || c.At(1) == 'q')) {
    NormaliseHelpQuit(c, state.argumentText);
  } else if (c.Length() <= 2) {
    SquashUpper(c);
    const LookUpResult found = LookUpCommand(c.Str());
    // In subset mode NF stays refused even after EC NF: a restart would keep
    // subset mode on with the full table parked and lost.
    const bool newFileAllowed =
        state.enabledCommands.test(code::kNF) && !(state.subsetMode && BlockedInSubsetMode(code::kNF));
    if (found.code == code::kL) {
      state.argumentText = kCommandTable[static_cast<std::size_t>(found.entry - 1)].expansion;
    } else if (found.code == code::kNF && newFileAllowed) {
      state.newFileRequested = true;
      state.argumentText = "Q";
    }
  }

  c = ExtractWord(state.argumentText.View(), 1);
  BlankOut(c.View(), state.argumentText);
  SquashUpper(c);
  NumberShorthand(c, state.argumentText);
  NewLinesShorthand(c, state.argumentText);
  NoteTypedTabs(state);
  c.Truncate(3);
  return c;
}

void Dispatch(EditorState& state, TextView line) {
  CommandRecord& command = state.command;
  // The command line is copied first: it may be pendingCommand, which PrepareCommand empties.
  const LineText typed(line);
  // The line's number in the input: every line read so far counts, the
  // answers to questions too. A line handed back by help has the number of
  // the line that gave it.
  const int lineNumber = state.console.LinesRead();
  const Text c = PrepareCommand(state, typed.View());
  int code = LookUpCommand(c.Str()).code;
  if (code == kNotFound) code = code::kRejected;
  command.enteredCode = code;
  const bool blocked = state.subsetMode && BlockedInSubsetMode(code);
  if (!state.enabledCommands.test(static_cast<std::size_t>(code)) || blocked) code = code::kRejected;
  command.code = code;

  // The dispatcher alone turns a refusal, by a check or by the operation,
  // into kRejected and the rejection line.
  const CommandRow* row = RowForCode(code);
  BeginCommandHistory(state, row);
  if (row != nullptr && row->takesSearchWord) SearchShorthand(state.argumentText, state.charset);
  bool outOfMemory = false;
  bool dropped = false;
  try {
    if (row == nullptr) {
      Refuse(state, RefusalBeforeChecks(state, command.enteredCode));
      command.code = code::kRejected;
    } else if (row->operation == nullptr) {
      // NF: alone it became Q before the lookup, so here it has arguments.
      Refuse(state, Named(*row, reason::kTakesNoArguments));
      command.code = code::kRejected;
    } else if (!RunChecks(state, *row) || !row->operation(state, *row)) {
      command.code = code::kRejected;
    }
  } catch (const std::bad_alloc&) {
    SettleAfterMemoryFailure(state);
    outOfMemory = true;
  } catch (const QuestionDropped&) {
    // Ctrl-C at a question: the command is not done (Q does not end, NF
    // starts nothing), and the prompt comes again.
    dropped = true;
    command.code = code::kRejected;
    state.newFileRequested = false;
    state.pendingCommand.Clear();
    state.somethingFailed = true;
  }

  if (command.code == code::kRejected && !outOfMemory && !dropped) {
    state.somethingFailed = true;
    ReportRejection(state, typed, lineNumber);
  } else if (!state.notDoneReason.empty()) {
    // The command's own message has said on the screen what it could not do.
    state.somethingFailed = true;
    if (state.console.Batch()) WriteReasonLine(state, typed, lineNumber, state.notDoneReason);
  }
  try {
    // What a command that ran out of memory did change is kept as a change too.
    EndCommandHistory(state, typed.View(), row);
  } catch (const std::bad_alloc&) {
    // Without room for the history the editing goes on, the command's own
    // change kept; only the taking back of earlier changes is lost.
    ResetHistory(state.history);
    state.console.WriteLine(kHistoryCleared);
  }
}

void RunCommandLoop(EditorState& state) {
  state.prompted = true;
  do {
    // An interrupt that came while the last command ran has done its work
    // (a listing stopped) or had none to do; it must not touch the next line.
    state.console.TakeInterrupt();
    state.console.ReadCommandText(">", state.commandLine, kLineCapacity);
    Dispatch(state, state.commandLine.View());
    if (state.afterCommand) state.afterCommand(state);
    while (!state.pendingCommand.Empty()) {
      const LineText next = state.pendingCommand;
      Dispatch(state, next.View());
      if (state.afterCommand) state.afterCommand(state);
    }
  } while (state.command.code != code::kQ);
}

}  // namespace tarnwick
