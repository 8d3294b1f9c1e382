// The plain forms of moving a match within its line (flag, insert, drop) and
// between lines (erase, insert). The tests check the one-pass forms against
// them on random inputs; the program itself does not use them.
#pragma once

#include "operations/between_lines.h"

namespace tarnwick::reference {

// MoveWithinLine as the rule reads: the found text's characters are flagged,
// the anchor's taken back out of the flagging, the found text goes in place
// of or after the anchor, the flagged characters go, and the line is cut at
// its capacity.
void MoveWithinLine(bool takesMatch, bool replacesAnchor, const MovePlaces& at, TextBase& text);

// MoveBetweenLines by the text's own steps: the found text erased from
// source, the anchor erased where it goes, the found text inserted.
void MoveBetweenLines(bool takesMatch, bool replacesAnchor, const MovePlaces& at, TextView found, TextBase& source,
                      TextBase& target);

}  // namespace tarnwick::reference
