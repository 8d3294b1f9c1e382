// The numbers and special forms of single commands: counts, signed numbers,
// the columns of C, the source line of ML, the sort key and the pattern
// check. Each table runs the whole chain of the command's row.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/memory_console.h"
#include "selection/numeric_arguments.h"
#include "tests/argument_chain.h"
#include "tests/test_support.h"

namespace tarnwick {
namespace {

using argument_chain::AddBlankLines;
using argument_chain::RunChecks;
using argument_chain::RunTyped;

constexpr bool kInvalid = false;
constexpr bool kValid = true;

TEST(NumericArguments, CountsAndSignedNumbers) {
  struct Case {
    const char* typed = "";
    int lines = 100;
    bool valid = true;
    int firstLine = 0, lastLine = 0, number2 = 0, number3 = 0;
  };
  // clang-format off
  const std::vector<Case> cases = {
      // Worked examples.
      {.typed = "LP 1-50 /A12/ANN/ >2", .firstLine = 1, .lastLine = 50, .number2 = 2},
      {.typed = "RT 5 4", .firstLine = 5, .lastLine = 5, .number3 = 4},
      {.typed = "RT 1-5 >4", .firstLine = 1, .lastLine = 5, .number3 = 4},
      // Edge cases.
      {.typed = "LS >+5", .number3 = 5},
      {.typed = "LS +5", .valid = false},
      {.typed = "LS 5 6", .valid = false},
      {.typed = "ML 1-5 10", .lines = 20, .firstLine = 1, .lastLine = 5, .number3 = 10},
      {.typed = "ML 5 >10", .lines = 20, .valid = false},
      {.typed = "ML 1-5 >10", .lines = 20, .firstLine = 1, .lastLine = 5, .number3 = 10},
      {.typed = "L 5 /x/ -3", .firstLine = 5, .lastLine = 5, .number2 = -3},
      {.typed = "L 5 /x/ -", .valid = false},
      // Counts.
      {.typed = "LS"},
      {.typed = "LS 12", .number3 = 12},
      {.typed = "LS > 7", .number3 = 7},
      {.typed = "LS\t7", .number3 = 7},
      {.typed = "LS 5x", .valid = false},
      {.typed = "LS x", .valid = false},
      {.typed = "LS -5", .valid = false},
      {.typed = "LS >+", .valid = false},
      {.typed = "LS 99999", .number3 = 32767},  // too large: all, not the default 27
      {.typed = "ENC 1-5 4", .firstLine = 1, .lastLine = 5},
      {.typed = "ENC 1-5 >4", .firstLine = 1, .lastLine = 5, .number3 = 4},
      {.typed = "ENC 5 /a/ 4", .firstLine = 5, .lastLine = 5, .number3 = 4},
      // Signed numbers: after '>', last word, glued characters ignored.
      {.typed = "LA *-5", .firstLine = 100, .lastLine = 100, .number2 = -5},
      {.typed = "LA 5 >3", .firstLine = 5, .lastLine = 5, .number2 = 3},
      {.typed = "LA 5 /x/ 3x", .firstLine = 5, .lastLine = 5, .number2 = 3},
      {.typed = "LA 5 /x/ +3", .firstLine = 5, .lastLine = 5, .number2 = 3},
      {.typed = "LA 5 /x/ +-3", .firstLine = 5, .lastLine = 5, .number2 = -3},
      {.typed = "LA 5 /x/ +", .valid = false},
      {.typed = "LA 5 /x/ -x", .valid = false},
      {.typed = "LA 5 /x/ x3", .valid = false},
      {.typed = "LA 5 /x/ >", .valid = false},
      {.typed = "LA 5 /x/ 3 4", .valid = false},
      {.typed = "LA 5 /x/ 0", .firstLine = 5, .lastLine = 5},
      {.typed = "LA 5 /x/ 99999", .firstLine = 5, .lastLine = 5, .number2 = 32767},
      {.typed = "LA 5 /x/ -99999", .firstLine = 5, .lastLine = 5, .number2 = -32767},
      {.typed = "LA 5 /x/ -32767", .firstLine = 5, .lastLine = 5, .number2 = -32767},
      // NL after its shorthand put a '>' behind the first word.
      {.typed = "NL 5 > 3", .firstLine = 5, .lastLine = 5, .number2 = 3},
      {.typed = "NL 1-3 > -2", .firstLine = 1, .lastLine = 3, .number2 = -2},
      // NL's defaults: no range is line 1 alone, or the whole file under a
      // filter text; no count is one line, before line 1 when neither a
      // range nor a filter text was typed.
      {.typed = "NL", .firstLine = 1, .lastLine = 1, .number2 = -1},
      {.typed = "NL //", .firstLine = 1, .lastLine = 1, .number2 = -1},
      {.typed = "NL /x/", .firstLine = 1, .lastLine = 100, .number2 = 1},
      {.typed = "NL /x/new/", .firstLine = 1, .lastLine = 100, .number2 = 1},
      {.typed = "NL > 3", .firstLine = 1, .lastLine = 1, .number2 = 3},
      {.typed = "NL //t/ > -2", .firstLine = 1, .lastLine = 1, .number2 = -2},
      {.typed = "NL /x/ > -2", .firstLine = 1, .lastLine = 100, .number2 = -2},
      {.typed = "NL 5", .firstLine = 5, .lastLine = 5, .number2 = 1},
      {.typed = "NL 2-4 /x/", .firstLine = 2, .lastLine = 4, .number2 = 1},
      {.typed = "NL 5 > 0", .firstLine = 5, .lastLine = 5, .number2 = 1},
      // The source line of ML, compared as a whole value.
      {.typed = "ML 1-5 20", .lines = 20, .firstLine = 1, .lastLine = 5, .number3 = 20},
      {.typed = "ML 1-5 21", .lines = 20, .valid = false},
      {.typed = "ML 1-5 0", .lines = 20, .valid = false},
      {.typed = "ML 1-5 65546", .lines = 20, .valid = false},  // not line 10 of a 16-bit wrap
      {.typed = "ML 1-5 99999999999", .lines = 20, .valid = false},
      {.typed = "ML 1-5", .lines = 20, .valid = false},
      {.typed = "ML 1-5 10 11", .lines = 20, .valid = false},
      {.typed = "ML 1-5 x", .lines = 20, .valid = false},
      {.typed = "ML 1-5 /a/ 7", .lines = 20, .firstLine = 1, .lastLine = 5, .number3 = 7},
  };
  // clang-format on
  for (const Case& c : cases) {
    test::Editor editor;
    AddBlankLines(editor.state, c.lines);
    const bool valid = RunTyped(editor.state, c.typed);
    EXPECT_EQ(valid, c.valid) << c.typed;
    if (!valid || !c.valid) continue;
    EXPECT_EQ(editor.state.command.firstLine, c.firstLine) << c.typed;
    EXPECT_EQ(editor.state.command.lastLine, c.lastLine) << c.typed;
    EXPECT_EQ(editor.state.command.number2, c.number2) << c.typed;
    EXPECT_EQ(editor.state.command.number3, c.number3) << c.typed;
  }
}

TEST(ParseColumnTriple, ColumnsOfC) {
  struct Case {
    const char* typed;
    bool valid;
    int firstLine = 0, lastLine = 0, from = 0, to = 0, target = 0;
  };
  const std::string far = "C 7" + std::string(30, ' ') + "5-10 20";
  const std::vector<Case> cases = {
      // Worked examples.
      {"C 1-9 >5-10 20", kValid, 1, 9, 5, 10, 20},
      {"C 1-9 5-10 20", kInvalid},
      {"C 7 5-10 20", kValid, 7, 7, 5, 10, 20},
      // Blanks around the dash, no order, missing parts.
      {"C 7 5 - 10 20", kValid, 7, 7, 5, 10, 20},
      {"C 7 5- 10 20", kValid, 7, 7, 5, 10, 20},
      {"C 7 10-5 3", kValid, 7, 7, 10, 5, 3},
      {"C 7 5-10", kInvalid},
      {"C 7 5-1020", kInvalid},
      {"C 7 5 10 20", kInvalid},
      {"C 7 a-10 20", kInvalid},
      {"C 7 5-10 x", kInvalid},
      {"C 7 5-10 20 30", kInvalid},
      {"C 7", kInvalid},
      {"C", kInvalid},
      {far.c_str(), kInvalid},  // only the first 31 characters are read
      // Columns beyond 16 bits lie beyond every line.
      {"C 7 5-10 99999", kValid, 7, 7, 5, 10, 32767},
      {"C 7 5-10 4294967306", kValid, 7, 7, 5, 10, 32767},
      {"C 7 5-10 020", kValid, 7, 7, 5, 10, 20},
  };
  for (const Case& c : cases) {
    test::Editor editor;
    AddBlankLines(editor.state, 100);
    const bool valid = RunTyped(editor.state, c.typed);
    EXPECT_EQ(valid, c.valid) << c.typed;
    if (!valid || !c.valid) continue;
    EXPECT_EQ(editor.state.command.firstLine, c.firstLine) << c.typed;
    EXPECT_EQ(editor.state.command.lastLine, c.lastLine) << c.typed;
    EXPECT_EQ(editor.state.command.text1Start, c.from) << c.typed;
    EXPECT_EQ(editor.state.command.text1End, c.to) << c.typed;
    EXPECT_EQ(editor.state.command.text2Start, c.target) << c.typed;
  }
}

TEST(ParseSortKey, KeyColumnsAndDirection) {
  struct Case {
    const char* typed;
    bool valid;
    int start = 0, length = 0;
    bool descending = false;
  };
  const std::vector<Case> cases = {
      // Worked example and edge cases.
      {"SD 10 5 D", kValid, 10, 5, true},
      {"SD X D", kValid, 1, 160, true},
      {"SD 1 2 3", kInvalid},
      {"SD 150 20", kValid, 150, 11, false},
      {"SD 0", kInvalid},
      {"SD 161", kInvalid},
      // Defaults, order of the words, case, lengths.
      {"SD", kValid, 1, 160, false},
      {"SD d", kValid, 1, 160, true},
      {"SD D 10 5", kValid, 10, 5, true},
      {"SD 10", kValid, 10, 151, false},
      {"SD 160", kValid, 160, 1, false},
      {"SD 1 160 A", kValid, 1, 160, false},
      {"SD 5 0", kInvalid},
      {"SD 1 161", kInvalid},
      {"SD X", kInvalid},
      {"SD DESC", kInvalid},
      {"SD 10 5 A B", kInvalid},  // a fourth word is left over
      {"SD 65537", kInvalid},     // not column 1 of a 16-bit wrap
      {"SD 1234567890", kInvalid},
  };
  for (const Case& c : cases) {
    test::Editor editor;
    AddBlankLines(editor.state, 10);
    const bool valid = RunTyped(editor.state, c.typed);
    EXPECT_EQ(valid, c.valid) << c.typed;
    if (!valid || !c.valid) continue;
    EXPECT_EQ(editor.state.sort.sortKeyStart, c.start) << c.typed;
    EXPECT_EQ(editor.state.sort.sortKeyLength, c.length) << c.typed;
    EXPECT_EQ(editor.state.sort.sortDescending, c.descending) << c.typed;
  }
}

// Each SD sets the key afresh; a rejected one leaves the last sort's key,
// also when only a check after the key's own (a word left over) rejects it.
TEST(ParseSortKey, EachCommandSetsTheKeyAfresh) {
  test::Editor editor;
  AddBlankLines(editor.state, 10);
  ASSERT_TRUE(RunTyped(editor.state, "SD 10 5 D"));
  for (const char* rejected : {"SD 0 7", "SDE 20 5 A B", "SDX 1 2 3", "SD 30 X"}) {
    EXPECT_FALSE(RunTyped(editor.state, rejected));
    EXPECT_EQ(editor.state.sort.sortKeyStart, 10) << rejected;
    EXPECT_EQ(editor.state.sort.sortKeyLength, 5) << rejected;
    EXPECT_TRUE(editor.state.sort.sortDescending) << rejected;
  }
  ASSERT_TRUE(RunTyped(editor.state, "SD 20"));
  EXPECT_EQ(editor.state.sort.sortKeyStart, 20);
  EXPECT_EQ(editor.state.sort.sortKeyLength, 141);
  EXPECT_FALSE(editor.state.sort.sortDescending);
}

TEST(CheckPatternMask, SampleMustFitItsMask) {
  struct Case {
    std::string typed;
    bool valid;
  };
  const std::vector<Case> cases = {
      {"LP 1-50 /A12/ANN/ >2", kValid},
      {"LP 1-9 /ab/NN/", kInvalid},
      {"LP 1-9 /ab1/aa/", kInvalid},
      {"LP 1-9 /aB1z/aAXx/", kValid},
      {"LP 1-9 /1a/nX/", kValid},
      {"LP 1-9 /a/A/", kInvalid},
      {"LP 1-9 /A/a/", kInvalid},
      {"LP 1-9 /-/X/", kInvalid},
      {"LP 1-9 /-?!/?Ee/", kValid},
      {"LP 1-9 /x/Q/", kInvalid},  // not a mask character
      {"LP 1-9 /x/y/", kInvalid},
      {"LP 1-9 ///", kInvalid},  // an empty mask
      {"LP 1-9", kInvalid},      // no sample at all
      {"LP 1-9 /" + std::string(31, 'a') + "/" + std::string(31, 'a') + "/", kValid},
      {"LP 1-9 /" + std::string(32, 'a') + "/" + std::string(32, 'a') + "/", kInvalid},
      {"PP 1-9 /A1/AN/x/ 2", kValid},
      {"PP 1-9 /A1/NN/x/", kInvalid},
  };
  for (const Case& c : cases) {
    test::Editor editor;
    AddBlankLines(editor.state, 100);
    EXPECT_EQ(RunTyped(editor.state, c.typed), c.valid) << c.typed;
  }
}

}  // namespace
}  // namespace tarnwick
