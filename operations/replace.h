// R, RA, RT and IT: replace the first or every occurrence of a text, expand
// tabs, and turn blank tab cells into tabs.
#pragma once

#include "state/state.h"

namespace tarnwick {

// RT and IT: the width in number3 (0 becomes 8, above 31 rejected) and the
// filter texts tab and width blanks.
bool CheckTabWidth(EditorState& state, const CommandRow& row);
bool ReplaceText(EditorState& state, const CommandRow& row);

}  // namespace tarnwick
