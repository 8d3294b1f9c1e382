#include "operations/delete_new.h"

// Placeholder until this module is built.
namespace tarnwick {

void DeleteLines(EditorState& state) { state.command.code = 0; }
void NewLines(EditorState& state) { state.command.code = 0; }

}  // namespace tarnwick
