/*
 * Compares the whole mask at one start after another, E and e with the sample's character and the
 * rest through FitsMaskClass.
 */
#include "selection/mask_reference.h"

namespace tarnwick::reference {

bool FindMaskMatches(TextView mask, TextView sample, TextView text, Charset charset, MatchPositions& found) {
  bool any = false;
  const std::size_t m = mask.size();
  for (std::size_t p = 0; p + m <= text.size();) {
    bool fits = true;
    for (std::size_t i = 0; fits && i < m; ++i) {
      const bool exact = mask[i] == 'E' || mask[i] == 'e';
      fits = exact ? text[p + i] == sample[i] : FitsMaskClass(mask[i], text[p + i], charset);
    }
    if (!fits) {
      ++p;
      continue;
    }
    // p counts from 0 but found from 1, so bit 0 is never set here.
    found.set(p + 1);
    any = true;
    p += m;
  }
  return any;
}

}  // namespace tarnwick::reference
