// Matching a sample pattern under a mask: N/n digit, A upper-case letter,
// a lower-case letter, X/x letter or digit, E/e the sample's character, ? any.
#pragma once

#include <bitset>
#include <string_view>

#include "state/state.h"

namespace tarnwick {

using MatchPositions = std::bitset<256>;  // bit p set: a match starts at position p

// Non-overlapping matches from left to right; true when there is one.
// A sample of another length than the mask, an empty mask or a character
// that is no mask character ends the program (callers check first).
bool FindMaskMatches(EditorState& state, std::string_view mask, std::string_view sample,
                     std::string_view text, MatchPositions& found);
// The leftmost match position, 0 when there is none.
int FirstMaskMatch(EditorState& state, std::string_view sample, std::string_view mask,
                   std::string_view text);

// One of the nine mask characters ? A E N X a e n x.
bool IsMaskChar(unsigned char maskChar);
// c belongs to the class of maskChar; E, e and ? accept any character.
bool FitsMaskClass(unsigned char maskChar, unsigned char c);

}  // namespace tarnwick
