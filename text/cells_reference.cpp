/*
 * Sums cell widths, measuring each character from where the last ended.
 */
#include "text/cells_reference.h"

namespace tarnwick::reference {

int CellsTaken(TextView s, int at, Charset charset, TabCells tabs) {
  const int start = at;
  // An expanded tab at cell 6 adds 2.
  for (std::size_t i = 0; i < s.size(); ++i) at += CellsAt(s[i], at, charset, tabs);
  return at - start;
}

}  // namespace tarnwick::reference
