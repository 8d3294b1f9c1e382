#include "text/numbers.h"

// Placeholder until this module is built.
namespace tarnwick {

int TakeSignedNumber(Text&) { return 0; }
int32_t TextToInt(std::string_view) { return 0; }
Text ZeroPadded(int, int) { return {}; }

}  // namespace tarnwick
