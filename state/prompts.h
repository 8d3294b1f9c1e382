// The console prompts every command shares (the beep, the yes/no question,
// the press-Enter pause) and the fatal reports: the terminating error on the
// console and the I/O error report in the message window.
#pragma once

#include <string_view>

#include "state/state.h"

namespace tarnwick {

void Beep(EditorState& state);
// Reads the reply to a question just written ("... y/n > "): Y is yes, Q ends
// the program at once, anything else is no.
bool AskYesNo(EditorState& state);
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
