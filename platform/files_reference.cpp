/*
 * Scans forward and returns at the first stop byte; an empty range gives limit.
 */
#include "platform/files_reference.h"

namespace tarnwick::reference {

const char* SkipOrdinary(const char* p, const char* limit) {
  for (; p < limit; ++p) {
    if (*p == '\r' || *p == '\n' || *p == '\x1a') return p;
  }
  return limit;
}

}  // namespace tarnwick::reference
