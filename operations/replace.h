// R, RA, RT and IT: replace the first or every occurrence of a text, expand
// tabs, and turn blank tab cells into tabs.
#pragma once

#include "state/state.h"

namespace tarnwick {

bool ReplaceText(EditorState& state, const CommandRow& row);

}  // namespace tarnwick
