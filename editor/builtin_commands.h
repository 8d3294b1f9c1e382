// The commands the dispatcher carries out itself: W, E, CBC, K, I, DC, EC.
#pragma once

#include "state/state.h"

namespace tarnwick {

void SetWindowColumn(EditorState& state);  // W
void ToggleEcho(EditorState& state);       // E
void SetFillChar(EditorState& state);      // CBC
void KillHint(EditorState& state);         // K
void ShowStatus(EditorState& state);       // I
void DisableCommand(EditorState& state);   // DC
void EnableCommand(EditorState& state);    // EC

}  // namespace tarnwick
