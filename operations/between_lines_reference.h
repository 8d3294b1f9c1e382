// The plain form of moving a match within its line: flag, insert, drop. The
// tests check the one-pass form against it on random inputs; the program
// itself does not use it.
#pragma once

#include "operations/between_lines.h"

namespace tarnwick::reference {

// MoveWithinLine as the rule reads: the found text's characters are flagged,
// the anchor's taken back out of the flagging, the found text goes in place
// of or after the anchor, the flagged characters go, and the line is cut at
// its capacity.
void MoveWithinLine(bool takesMatch, bool replacesAnchor, const MovePlaces& at, TextBase& text);

}  // namespace tarnwick::reference
