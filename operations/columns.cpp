#include "operations/columns.h"

// Placeholder until this module is built.
namespace tarnwick {

bool CheckAlignAsterisk(EditorState&) { return true; }
bool TakeOverlayLine(EditorState&) { return true; }
void OverlayText(EditorState& state) { state.command.code = 0; }
void AlignText(EditorState& state) { state.command.code = 0; }
void CopyColumns(EditorState& state) { state.command.code = 0; }
void RearrangeText(EditorState& state) { state.command.code = 0; }
void MakeLines(EditorState& state) { state.command.code = 0; }

}  // namespace tarnwick
