// The commands the dispatcher carries out itself: W, E, CBC, K, I, DC, EC.
#pragma once

#include "state/state.h"

namespace tarnwick {

bool SetWindowColumn(EditorState& state, const CommandRow& row);  // W
bool ToggleEcho(EditorState& state, const CommandRow& row);       // E
bool SetFillChar(EditorState& state, const CommandRow& row);      // CBC
bool KillHint(EditorState& state, const CommandRow& row);         // K
bool ShowStatus(EditorState& state, const CommandRow& row);       // I
bool DisableCommand(EditorState& state, const CommandRow& row);   // DC
bool EnableCommand(EditorState& state, const CommandRow& row);    // EC

}  // namespace tarnwick
