// ENC and DEC: a position-dependent shift of the printable characters that
// changes no length and no blank, and its inverse.
#pragma once

#include "state/state.h"
#include "text/text.h"

namespace tarnwick {

constexpr int kScramblePeriod = 7;

// The first length characters (all of them when length is 0 or beyond the
// text) shifted, or shifted back. Checked against reference::Scramble and
// reference::Unscramble (operations/scramble_reference.h).
void Scramble(TextBase& text, int length);
void Unscramble(TextBase& text, int length);
bool ScrambleLines(EditorState& state, const CommandRow& row);

}  // namespace tarnwick
