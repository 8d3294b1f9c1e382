// The parsers of numbers and of the forms that belong to single commands:
// count (with the tab width of RT and IT), signed number (with the defaults
// of NL), the columns of C, the source line of ML, the sort key and the check
// that a sample pattern fits its mask.
#pragma once

#include "state/state.h"

namespace tarnwick {

bool ParseCount(EditorState& state, const CommandRow& row);
// RT and IT: the width in number3 (0 becomes 8, above 31 rejected) and the
// filter texts tab and width blanks.
bool CheckTabWidth(EditorState& state, const CommandRow& row);
bool ParseSignedNumber(EditorState& state, const CommandRow& row);
// NL: the range and count when none was typed. No range: line 1 alone
// without a filter text, the whole file with one; no count: one new line,
// before line 1 when neither a range nor a filter text was typed.
bool SetNewLinesDefaults(EditorState& state, const CommandRow& row);
bool ParseColumnTriple(EditorState& state, const CommandRow& row);
bool ParseTargetLine(EditorState& state, const CommandRow& row);
// SD, SDE, SDX: the key columns and direction into the command record.
bool ParseSortKey(EditorState& state, const CommandRow& row);
// The last step of their chain: the accepted key becomes the lasting sort
// settings, so that a rejected command leaves those of the last sort.
bool KeepSortKey(EditorState& state, const CommandRow& row);
bool CheckPatternMask(EditorState& state, const CommandRow& row);

}  // namespace tarnwick
