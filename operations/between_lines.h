// PP, IP and CP: move or copy a pattern match next to an anchor text in the
// same line or in a line a fixed distance away.
#pragma once

#include "state/state.h"

namespace tarnwick {

// Where the anchor and the found text stand, as columns of their lines.
struct MovePlaces {
  int anchor = 0;  // first column of the anchor in the target line
  int anchorLength = 0;
  int found = 0;  // first column of the found text in the source line
  int foundLength = 0;
};

// A found text and its anchor in the same line: the found text goes in
// place of the anchor (replacesAnchor) or after it, and leaves its own place
// (takesMatch) except where it overlaps the anchor; the result is cut at the
// text's capacity. Both texts lie within the line. Checked against
// reference::MoveWithinLine (operations/between_lines_reference.h).
void MoveWithinLine(bool takesMatch, bool replacesAnchor, const MovePlaces& at, TextBase& text);

// A found text from another line, kept aside, put in place of the anchor
// (replacesAnchor) or after it in target, cut at the target's capacity; the
// found text leaves source first (takesMatch). Checked against
// reference::MoveBetweenLines (operations/between_lines_reference.h).
void MoveBetweenLines(bool takesMatch, bool replacesAnchor, const MovePlaces& at, TextView found, TextBase& source,
                      TextBase& target);

bool MoveMatch(EditorState& state, const CommandRow& row);

}  // namespace tarnwick
