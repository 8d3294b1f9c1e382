// The plain form of the cell measure: character by character, as the rules
// read. The tests check CellsTaken against it on random lines; the program
// itself does not use it.
#pragma once

#include "text/cells.h"

namespace tarnwick::reference {

// CellsTaken: CellsAt of each character in turn.
int CellsTaken(TextView s, int at, Charset charset, TabCells tabs = TabCells::kExpanded);

}  // namespace tarnwick::reference
