// The two datasets and subset mode: S and G, X, DX, PX, SM, SME and SMA.
#pragma once

#include "editor/state.h"

namespace tarnwick {

void StayAfterX(EditorState& state);       // S
void GoAfterX(EditorState& state);         // G
void SwitchDataset(EditorState& state);    // X
void ExchangeDatasets(EditorState& state); // DX
void CombineDatasets(EditorState& state);  // PX
void EnterSubsetMode(EditorState& state);  // SM
void LeaveSubsetMode(EditorState& state);  // SME keeps the changes, SMA drops them (by code)

}  // namespace tarnwick
