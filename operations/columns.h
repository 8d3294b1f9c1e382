// Column text operations: O and II overlay a text where it was typed, A
// aligns a field, C copies a column range, MT rearranges a field by a digit
// template, ML gives lines the text of one line.
#pragma once

#include "state/state.h"

namespace tarnwick {

bool CheckAlignAsterisk(EditorState& state);  // A: text 1 must hold '*'
bool TakeOverlayLine(EditorState& state);     // II: number3 becomes the one line
void OverlayText(EditorState& state);
void AlignText(EditorState& state);
void CopyColumns(EditorState& state);
void RearrangeText(EditorState& state);
void MakeLines(EditorState& state);

}  // namespace tarnwick
