#include "selection/numeric_arguments.h"

// Placeholder until this module is built.
namespace tarnwick {

bool ParseCount(EditorState&) { return true; }
bool ParseSignedNumber(EditorState&) { return true; }
bool ParseColumnTriple(EditorState&) { return true; }
bool ParseTargetLine(EditorState&) { return true; }
bool ParseSortKey(EditorState&) { return true; }
bool CheckPatternMask(EditorState&) { return true; }

}  // namespace tarnwick
