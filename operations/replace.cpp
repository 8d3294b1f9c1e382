#include "operations/replace.h"

// Placeholder until this module is built.
namespace tarnwick {

bool CheckTabWidth(EditorState&) { return true; }
void ReplaceText(EditorState& state) { state.command.code = 0; }

}  // namespace tarnwick
