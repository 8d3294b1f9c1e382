// Number conversions of typed arguments: a signed number taken off the front
// of a text, a whole text to an integer, and a zero-padded field.
#pragma once

#include <cstdint>
#include <string_view>

#include "text/text.h"

namespace tarnwick {

// Reads an optional minus sign and digits at the front of s, removes what it
// read and the blanks after it, and gives the number (-32767..32767); 0 when s
// does not start with a number or the value is too large.
int TakeSignedNumber(TextBase& s);

// Whole-text conversion: optional leading blanks, sign, decimal digits or '$'
// and hexadecimal digits, nothing after. 0 when the text is not valid.
int32_t TextToInt(TextView s);

// n in exactly width characters with leading zeros; width asterisks when n
// does not fit.
Text ZeroPadded(int n, int width);

}  // namespace tarnwick
