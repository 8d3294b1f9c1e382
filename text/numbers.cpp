#include "text/numbers.h"

#include <string>

#include "text/strings.h"

namespace tarnwick {

namespace {

constexpr int kLargestTypedNumber = 32767;
constexpr int kMostHexDigits = 8;

// A text starts a number when its first character is a blank, a minus sign
// or a digit.
bool StartsNumber(const TextBase& s) {
  if (s.Empty()) return false;
  const Char c = s.At(1);
  return c == ' ' || c == '-' || IsDigit(c);
}

int HexValue(unsigned char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

int TakeSignedNumber(TextBase& s) {
  bool negative = false;
  if (!StartsNumber(s)) return 0;
  if (s.At(1) == ' ') {
    SquashBlanks(s);
    if (!StartsNumber(s)) return 0;
  }
  if (s.At(1) == '-') {
    negative = true;
    s.Erase(1, 1);
    if (!StartsNumber(s) || s.At(1) == '-') return 0;
    // A blank between the minus sign and the digits is allowed.
    if (s.At(1) == ' ') SquashBlanks(s);
    if (s.Empty() || !IsDigit(s.At(1))) return 0;
  }
  int digits = 0;
  while (digits < s.Length() && IsDigit(s.At(digits + 1))) ++digits;
  // Read the value while the digits are still there; stop counting once it is
  // too large, so that any number of digits is safe.
  int value = 0;
  bool tooLarge = false;
  for (int p = 1; p <= digits; ++p) {
    value = value * 10 + (s.At(p) - '0');
    if (value > kLargestTypedNumber) {
      tooLarge = true;
      break;
    }
  }
  s.Erase(1, digits);
  int blanks = 0;
  while (blanks < s.Length() && s.At(blanks + 1) == ' ') ++blanks;
  s.Erase(1, blanks);
  if (tooLarge) return 0;
  return negative ? -value : value;
}

int32_t TextToInt(TextView s) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    negative = s[i] == '-';
    ++i;
  }
  if (i >= s.size()) return 0;
  if (s[i] == '$') {
    ++i;
    const std::size_t digits = s.size() - i;
    if (digits == 0 || digits > static_cast<std::size_t>(kMostHexDigits)) return 0;
    uint32_t pattern = 0;
    for (; i < s.size(); ++i) {
      const int digit = s[i] < 0x80 ? HexValue(static_cast<unsigned char>(s[i])) : -1;
      if (digit < 0) return 0;
      pattern = (pattern << 4) | static_cast<uint32_t>(digit);
    }
    // The digits give a 32-bit pattern; the sign negates it in two's complement.
    if (negative) pattern = 0u - pattern;
    return static_cast<int32_t>(pattern);
  }
  // Decimal: accumulate the magnitude and check it against the signed range.
  const int64_t limit = negative ? 2147483648LL : 2147483647LL;
  int64_t magnitude = 0;
  for (; i < s.size(); ++i) {
    const Char c = s[i];
    if (!IsDigit(c)) return 0;
    magnitude = magnitude * 10 + (c - '0');
    if (magnitude > limit) return 0;
  }
  return static_cast<int32_t>(negative ? -magnitude : magnitude);
}

Text ZeroPadded(int n, int width) {
  if (width <= 0) return {};
  if (width > kMaxText) width = kMaxText;
  std::string written = std::to_string(n);
  if (static_cast<int>(written.size()) > width) return Text(std::string(static_cast<std::size_t>(width), '*'));
  written.insert(0, static_cast<std::size_t>(width) - written.size(), ' ');
  if (n >= 0) {
    for (char& c : written) {
      if (c != ' ') break;
      c = '0';
    }
  } else if (written[0] != '-') {
    // The sign moves to the front; the blanks and the old sign become zeros.
    written[0] = '-';
    for (std::size_t i = 1; i < written.size() && !IsDigit(static_cast<unsigned char>(written[i])); ++i)
      written[i] = '0';
  }
  return Text(written);
}

}  // namespace tarnwick
