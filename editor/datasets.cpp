/*
 * Each function here sets the command code to 0 and touches nothing else in the editor state, so
 * the calls share no other data and need no order.
 */
#include "editor/datasets.h"

// Placeholder until this module is built.
namespace tarnwick {

void StayAfterX(EditorState& state) { state.command.code = 0; }
void GoAfterX(EditorState& state) { state.command.code = 0; }
void SwitchDataset(EditorState& state) { state.command.code = 0; }
void ExchangeDatasets(EditorState& state) { state.command.code = 0; }
void CombineDatasets(EditorState& state) { state.command.code = 0; }
void EnterSubsetMode(EditorState& state) { state.command.code = 0; }
void LeaveSubsetMode(EditorState& state) { state.command.code = 0; }

}  // namespace tarnwick
