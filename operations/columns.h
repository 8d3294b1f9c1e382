// Column text operations: O and II overlay a text where it was typed, A
// aligns a field, C copies a column range, MT rearranges a field by a digit
// template, ML gives lines the text of one line.
#pragma once

#include "state/state.h"

namespace tarnwick {

bool CheckAlignAsterisk(EditorState& state, const CommandRow& row);  // A: text 1 must hold '*'
bool TakeOverlayLine(EditorState& state, const CommandRow& row);     // II: number3 becomes the one line
bool OverlayText(EditorState& state, const CommandRow& row);
bool AlignText(EditorState& state, const CommandRow& row);
bool CopyColumns(EditorState& state, const CommandRow& row);
bool RearrangeText(EditorState& state, const CommandRow& row);
bool MakeLines(EditorState& state, const CommandRow& row);

}  // namespace tarnwick
