// PP, IP and CP: move or copy a pattern match next to an anchor text in the
// same line or in a line a fixed distance away.
#pragma once

#include "state/state.h"

namespace tarnwick {

bool MoveMatch(EditorState& state, const CommandRow& row);

}  // namespace tarnwick
