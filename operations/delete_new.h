// D deletes the selected lines; NL creates new lines after or before each
// selected line.
#pragma once

#include "state/state.h"

namespace tarnwick {

void DeleteLines(EditorState& state);
void NewLines(EditorState& state);

}  // namespace tarnwick
