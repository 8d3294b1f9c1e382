// The line-table sort and SD, SDE and SDX, which sort the current dataset on
// key columns and find or separate lines with equal keys.
#pragma once

#include <string_view>
#include <vector>

#include "state/state.h"

namespace tarnwick {

// The key of a line: its text from sortKeyStart, sortKeyLength characters,
// shorter when the line ends earlier, empty when it ends before the start.
TextView SortKey(const EditorState& state, const LineRecord& line);
// Whether line a stands before line b in the order of state.sort.sortMode.
// Never equal for two different lines: ties go by lineNumber. LineLess is
// the reference order: every sort of the table gives the order it defines.
bool LineLess(EditorState& state, const LineRecord* a, const LineRecord* b);
// Sorts positions first..last of the table in use by exchanging references,
// into the order of LineLess, by faster means than comparing with it (a
// radix sort of the keys' first bytes, or keys copied out and compared as
// units). Given equalKeys, it says for each position of the sorted range
// whether the line's key is not empty and equals the next line's. Checked
// against a sort by LineLess itself and a comparison of the keys.
void SortTable(EditorState& state, int first, int last, std::vector<bool>* equalKeys = nullptr);
bool SortLines(EditorState& state, const CommandRow& row);

}  // namespace tarnwick
