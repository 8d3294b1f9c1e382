// Moving the lines between memory and disk and ending the editing: SAV, SA,
// RES, Q (NF arrives here as Q with a restart requested).
#pragma once

#include "state/state.h"

namespace tarnwick {

void SaveFile(EditorState& state);
bool SaveCommand(EditorState& state, const CommandRow& row);    // SAV
bool SaveAs(EditorState& state, const CommandRow& row);         // SA
bool RestoreFile(EditorState& state, const CommandRow& row);    // RES
bool QuitCommand(EditorState& state, const CommandRow& row);    // Q

}  // namespace tarnwick
