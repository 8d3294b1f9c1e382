// The console prompts every command shares (the beep, the yes/no question,
// the press-Enter pause) and the fatal reports: the terminating error on the
// console and the I/O error report in the message window.
#pragma once

#include <string_view>

#include "state/state.h"

namespace tarnwick {

void Beep(EditorState& state);

// A question about quitting takes Q (or QUIT) as its no while lines are
// unsaved: Q's and NF's save question, the help pager's quit question.
enum class Question { kOrdinary, kAboutQuitting };

// Thrown by AskYesNo when Ctrl-C is pressed at a question while lines are
// unsaved: the command is dropped and the ">" prompt comes again.
struct QuestionDropped {};

// Writes the question ("... y/n > ") and reads the reply. With nothing
// unsaved: Y is yes, Q ends the program at once, anything else is no, and
// Ctrl-C asks again. While lines are unsaved no single key can drop them:
// only y or yes and n or no count (either case), Q or QUIT too at a
// question about quitting, where it means no; anything else, Enter
// included, writes " please answer y or n" and asks again, and Ctrl-C
// throws QuestionDropped.
bool AskYesNo(EditorState& state, std::string_view question, Question kind = Question::kOrdinary);
// Not in a script's run (scriptMode), which asks nothing no command asked for.
void PressEnter(EditorState& state);
[[noreturn]] void CloseAndExit(EditorState& state);
[[noreturn]] void TerminatingError(EditorState& state, std::string_view text);
// Returns when the last file operation succeeded (errorCode 0); otherwise
// reports the position and the system's error code and ends the program.
void ReportIoError(EditorState& state, int position, int errorCode);
// The same report as a message on the console, with the system's text and the
// file's name, for a failure the session survives (a save, a restore).
void WriteIoErrorMessage(EditorState& state, int position, int errorCode, std::string_view name);
[[noreturn]] void ShowMessageWindow(EditorState& state, std::string_view text);

}  // namespace tarnwick
