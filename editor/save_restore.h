// Moving the lines between memory and disk and ending the editing: SAV, SA,
// RES, Q (NF arrives here as Q with a restart requested).
#pragma once

#include "state/state.h"

namespace tarnwick {

void SaveFile(EditorState& state);
void SaveCommand(EditorState& state);    // SAV
void SaveAs(EditorState& state);         // SA
void RestoreFile(EditorState& state);    // RES
void QuitCommand(EditorState& state);    // Q

}  // namespace tarnwick
