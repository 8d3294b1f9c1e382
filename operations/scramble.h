// ENC and DEC: a position-dependent shift of the printable characters that
// changes no length and no blank, and its inverse.
#pragma once

#include "state/state.h"
#include "text/text.h"

namespace tarnwick {

constexpr int kScramblePeriod = 7;

void Scramble(TextBase& text, int length);
void Unscramble(TextBase& text, int length);
bool ScrambleLines(EditorState& state, const CommandRow& row);

}  // namespace tarnwick
