#include "operations/between_lines.h"

// Placeholder until this module is built.
namespace tarnwick {

void MoveMatch(EditorState& state) { state.command.code = 0; }

}  // namespace tarnwick
