// The line-table sort and SD, SDE and SDX, which sort the current dataset on
// key columns and find or separate lines with equal keys.
#pragma once

#include "editor/state.h"

namespace tarnwick {

bool LineLess(EditorState& state, const LineRecord* a, const LineRecord* b);
void SortTable(EditorState& state, int first, int last);
void SortLines(EditorState& state);

}  // namespace tarnwick
