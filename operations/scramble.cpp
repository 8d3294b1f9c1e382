#include "operations/scramble.h"

// Placeholder until this module is built.
namespace tarnwick {

void Scramble(Text&, int) {}
void Unscramble(Text&, int) {}
void ScrambleLines(EditorState& state) { state.command.code = 0; }

}  // namespace tarnwick
