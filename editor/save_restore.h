// Moving the lines between memory and disk and ending the editing: SAV, SA,
// RES, Q (NF arrives here as Q with a restart requested).
#pragma once

#include "state/state.h"

namespace tarnwick {

// Writes the whole table to the output file and reports it. False: nothing
// was saved (the reason has been written), the file on disk is as it was and
// modified stays on.
bool SaveFile(EditorState& state);
bool SaveCommand(EditorState& state, const CommandRow& row);  // SAV
bool SaveAs(EditorState& state, const CommandRow& row);       // SA
bool RestoreFile(EditorState& state, const CommandRow& row);  // RES
bool QuitCommand(EditorState& state, const CommandRow& row);  // Q

}  // namespace tarnwick
