#include "text/strings.h"
// Being written.
