// The command loop and the dispatcher: rewriting the short forms, looking the
// command word up, rejecting what is not enabled, running the row's argument
// checks and its operation, and the two rejection lines.
#pragma once

#include <string_view>

#include "state/state.h"

namespace tarnwick {

// Reads and dispatches command lines until a command ends as Q.
void RunCommandLoop(EditorState& state);
// The first steps of Dispatch: copies the line into argumentText, clears the
// per-command part, rewrites the short forms and blanks the command word out.
// Gives the command word, upper case and cut to three characters.
Text PrepareCommand(EditorState& state, TextView line);
// Processes one command line (a copy is taken, so it may be pendingCommand).
void Dispatch(EditorState& state, TextView line);
// Runs the row's argument checks in order on argumentText; false at the
// first that fails.
bool RunChecks(EditorState& state, const CommandRow& row);

}  // namespace tarnwick
