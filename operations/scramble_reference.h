// The plain form of the scrambling shift: position by position, as the rule
// reads. The tests check the block-at-a-time form against it on random
// texts; the program itself does not use it.
#pragma once

#include "text/text.h"

namespace tarnwick::reference {

// Scramble and Unscramble (operations/scramble.h) one character at a time:
// a character in '!'..'~' at position i moves i modulo the period along
// that cycle, up at odd positions and down at even ones (the other way
// round when reversing); every other character stays.
void Scramble(TextBase& text, int length);
void Unscramble(TextBase& text, int length);

}  // namespace tarnwick::reference
