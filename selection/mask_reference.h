// The plain form of the mask scan: every start from the left compared in
// full. The tests check the scan against it on random inputs; the program
// itself does not use it.
#pragma once

#include "selection/mask.h"

namespace tarnwick::reference {

// FindMaskMatches: from the left, a start where every mask character accepts
// its text character (E and e: the sample's) is a match, and the next start
// is after it. For a mask of mask characters only, a sample as long as the
// mask and a text of at most kMaxText characters.
bool FindMaskMatches(TextView mask, TextView sample, TextView text, Charset charset, MatchPositions& found);

}  // namespace tarnwick::reference
