#include "state/line_store.h"

namespace tarnwick {

void Renumber(LineTable& table) {
  for (int i = 1; i <= table.Count(); ++i) table.Line(i).lineNumber = i;
}

}  // namespace tarnwick
