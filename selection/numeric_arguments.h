// The parsers of numbers and of the forms that belong to single commands:
// count, signed number, the columns of C, the source line of ML, the sort key
// and the check that a sample pattern fits its mask.
#pragma once

#include "state/state.h"

namespace tarnwick {

bool ParseCount(EditorState& state);
bool ParseSignedNumber(EditorState& state);
bool ParseColumnTriple(EditorState& state);
bool ParseTargetLine(EditorState& state);
bool ParseSortKey(EditorState& state);
bool CheckPatternMask(EditorState& state);

}  // namespace tarnwick
