/*
 * One loop serves both directions: the entry points differ only in the flag that swaps adding and
 * subtracting, so each undoes the other given the same length.
 */
#include "operations/scramble_reference.h"

#include "operations/scramble.h"

namespace tarnwick::reference {

namespace {

void ShiftByRule(TextBase& text, int length, bool reverse) {
  const int m = (length <= 0 || length > text.Length()) ? text.Length() : length;
  for (int i = 1; i <= m; ++i) {
    const Char original = text.At(i);
    const int k = i % kScramblePeriod;
    if (original < 33 || original > 126 || k == 0) continue;
    int c = static_cast<int>(original);
    if ((i % 2 == 1) != reverse) {
      c += k;
      // '~' at position 1 becomes 127 and wraps to '!' (33); reversing, 32 wraps back to 126.
      if (c > 126) c -= 94;
    } else {
      c -= k;
      if (c < 33) c += 94;
    }
    text.Set(i, static_cast<Char>(c));
  }
}

}  // namespace

void Scramble(TextBase& text, int length) { ShiftByRule(text, length, false); }
void Unscramble(TextBase& text, int length) { ShiftByRule(text, length, true); }

}  // namespace tarnwick::reference
