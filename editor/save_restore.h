// Moving the lines between memory and disk and ending the editing: SAV, SA,
// RES, Q (NF arrives here as Q with a restart requested).
#pragma once

#include "state/state.h"

namespace tarnwick {

// Writes the whole table to the output file and reports it. False: nothing
// was saved (the reason has been written), the file on disk is as it was and
// modified stays on.
bool SaveFile(EditorState& state);
void SaveCommand(EditorState& state);    // SAV
void SaveAs(EditorState& state);         // SA
void RestoreFile(EditorState& state);    // RES
void QuitCommand(EditorState& state);    // Q

}  // namespace tarnwick
