#include "operations/sorting.h"

// Placeholder until this module is built.
namespace tarnwick {

bool LineLess(EditorState&, const LineRecord*, const LineRecord*) { return false; }
void SortTable(EditorState&, int, int) {}
void SortLines(EditorState& state) { state.command.code = 0; }

}  // namespace tarnwick
