// Matching a sample pattern under a mask: N/n digit, A upper-case letter,
// a lower-case letter, X/x letter or digit, E/e the sample's character, ? any.
#pragma once

#include <bitset>

#include "state/state.h"

namespace tarnwick {

using MatchPositions = std::bitset<256>;  // bit p set: a match starts at position p

// Non-overlapping matches from left to right; true when there is one.
// A sample of another length than the mask, an empty mask or a character
// that is no mask character ends the program (callers check first).
// Checked against reference::FindMaskMatches (selection/mask_reference.h).
bool FindMaskMatches(EditorState& state, TextView mask, TextView sample,
                     TextView text, MatchPositions& found);
// The leftmost match position, 0 when there is none.
int FirstMaskMatch(EditorState& state, TextView sample, TextView mask,
                   TextView text);

// One of the nine mask characters ? A E N X a e n x.
bool IsMaskChar(Char maskChar);
// c belongs to the class of maskChar; E, e and ? accept any character. In a
// UTF-8 locale the classes are the C library's (so Ä is upper case);
// otherwise ASCII's.
bool FitsMaskClass(Char maskChar, Char c, Charset charset = Charset::kBytes);

}  // namespace tarnwick
