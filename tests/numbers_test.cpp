// Number conversions: a signed number taken off the front of an argument
// text, a whole text to an integer, and zero-padded fields.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "text/numbers.h"
#include "text/text.h"

namespace tarnwick {
namespace {

TEST(Numbers, TakeSignedNumber) {
  struct Case {
    std::string text;
    int value;
    std::string rest;
  };
  const std::vector<Case> cases = {
      {"12 34", 12, "34"},
      {"-5  x", -5, "x"},
      {"- 5", -5, ""},  // a blank between sign and digits is allowed
      {"  7 8", 7, "8"},
      {"  7  8\t 9", 7, "8 9"},  // a leading blank squashes the whole text
      {" -5 x", -5, "x"},
      {"abc", 0, "abc"},
      {"-abc", 0, "abc"},  // the minus sign stays deleted
      {"--5", 0, "-5"},
      {"- x", 0, "x"},
      {"-  -5", 0, "-5"},
      {"-", 0, ""},
      {"", 0, ""},
      {"   ", 0, ""},
      {" a  b", 0, "a b"},
      {"\t5", 0, "\t5"},    // a tab does not start a number
      {"32768 1", 0, "1"},  // too large: the digits still go
      {"99999999999999999999 z", 0, "z"},
      {"32767", 32767, ""},
      {"-32767", -32767, ""},
      {"000000000012 x", 12, "x"},  // leading zeros are not too many digits
      {"0", 0, ""},
      {"12abc", 12, "abc"},
      {"5\t6", 5, "\t6"},  // only blanks after the digits are removed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("\"" + c.text + "\"");
    Text s(c.text);
    EXPECT_EQ(TakeSignedNumber(s), c.value);
    EXPECT_EQ(s.Str(), c.rest);
  }
  // Applied to a command line field directly.
  LineText line("  -12   rest");
  EXPECT_EQ(TakeSignedNumber(line), -12);
  EXPECT_EQ(line.Str(), "rest");
}

TEST(Numbers, TextToInt) {
  struct Case {
    std::string text;
    int32_t value;
  };
  const std::vector<Case> cases = {
      {"  42", 42},
      {"42 ", 0},   // nothing may follow
      {"\t42", 0},  // only blanks are skipped
      {"4 2", 0},
      {"$1F", 31},
      {"$1f", 31},
      {"-$10", -16},
      {"+7", 7},
      {"007", 7},
      {"", 0},
      {"   ", 0},
      {"+", 0},
      {"-", 0},
      {"$", 0},
      {"+-1", 0},
      {"0x10", 0},
      {"$G", 0},
      {"2147483647", INT32_MAX},
      {"-2147483648", INT32_MIN},
      {"2147483648", 0},
      {"-2147483649", 0},
      {"99999999999999999999", 0},
      {"$FFFFFFFF", -1},  // eight hex digits are a 32-bit pattern
      {"$80000000", INT32_MIN},
      {" -$7FFFFFFF", -INT32_MAX},
      {"$123456789", 0},  // more than eight hex digits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("\"" + c.text + "\"");
    EXPECT_EQ(TextToInt(c.text), c.value);
  }
}

TEST(Numbers, ZeroPadded) {
  struct Case {
    int n;
    int width;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {7, 3, "007"}, {-5, 4, "-005"},  {-5, 3, "-05"},   {-5, 2, "-5"},  // fills the field exactly: unchanged
      {-5, 1, "*"},  {-100, 3, "***"}, {1234, 3, "***"}, {123, 3, "123"},       {5, 0, ""},
      {5, -1, ""},   {0, 1, "0"},      {0, 3, "000"},    {32767, 7, "0032767"}, {-32767, 8, "-0032767"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.n) + " in " + std::to_string(c.width));
    EXPECT_EQ(ZeroPadded(c.n, c.width).Str(), c.expected);
  }
}

}  // namespace
}  // namespace tarnwick
