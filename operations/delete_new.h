// D deletes the selected lines; NL creates new lines after or before each
// selected line.
#pragma once

#include "state/state.h"

namespace tarnwick {

bool DeleteLines(EditorState& state, const CommandRow& row);
bool NewLines(EditorState& state, const CommandRow& row);

}  // namespace tarnwick
