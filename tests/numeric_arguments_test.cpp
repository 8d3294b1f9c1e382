// The numbers and special forms of single commands: counts, signed numbers,
// the columns of C, the source line of ML, the sort key and the pattern
// check. Each table runs the whole chain of the command's row.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/memory_console.h"
#include "selection/numeric_arguments.h"
#include "tests/argument_chain.h"

namespace tarnwick {
namespace {

using argument_chain::AddBlankLines;
using argument_chain::RunChecks;
using argument_chain::RunTyped;

constexpr bool kInvalid = false;
constexpr bool kValid = true;

using namespace code;  // command codes by name
constexpr int kSD = 29, kENC = 48;

TEST(NumericArguments, CountsAndSignedNumbers) {
  struct Case {
    int code;
    int lines;
    const char* typed;
    bool valid;
    int firstLine = 0, lastLine = 0, number2 = 0, number3 = 0;
  };
  const std::vector<Case> cases = {
      // Worked examples.
      {kLP, 100, "LP 1-50 /A12/ANN/ >2", kValid, 1, 50, 2, 0},
      {kRT, 100, "RT 5 4", kValid, 5, 5, 0, 4},
      {kRT, 100, "RT 1-5 >4", kValid, 1, 5, 0, 4},
      // Edge cases.
      {kLS, 100, "LS >+5", kValid, 0, 0, 0, 5},
      {kLS, 100, "LS +5", kInvalid},
      {kLS, 100, "LS 5 6", kInvalid},
      {kML, 20, "ML 1-5 10", kValid, 1, 5, 0, 10},
      {kML, 20, "ML 5 >10", kInvalid},
      {kML, 20, "ML 1-5 >10", kValid, 1, 5, 0, 10},
      {kL, 100, "L 5 /x/ -3", kValid, 5, 5, -3, 0},
      {kL, 100, "L 5 /x/ -", kInvalid},
      // Counts.
      {kLS, 100, "LS", kValid, 0, 0, 0, 0},
      {kLS, 100, "LS 12", kValid, 0, 0, 0, 12},
      {kLS, 100, "LS > 7", kValid, 0, 0, 0, 7},
      {kLS, 100, "LS\t7", kValid, 0, 0, 0, 7},
      {kLS, 100, "LS 5x", kInvalid},
      {kLS, 100, "LS x", kInvalid},
      {kLS, 100, "LS -5", kInvalid},
      {kLS, 100, "LS >+", kInvalid},
      {kLS, 100, "LS 99999", kValid, 0, 0, 0, 32767},  // too large: all, not the default 27
      {kENC, 100, "ENC 1-5 4", kValid, 1, 5, 0, 0},
      {kENC, 100, "ENC 1-5 >4", kValid, 1, 5, 0, 4},
      {kENC, 100, "ENC 5 /a/ 4", kValid, 5, 5, 0, 4},
      // Signed numbers: after '>', last word, glued characters ignored.
      {kLA, 100, "LA *-5", kValid, 100, 100, -5, 0},
      {kLA, 100, "LA 5 >3", kValid, 5, 5, 3, 0},
      {kLA, 100, "LA 5 /x/ 3x", kValid, 5, 5, 3, 0},
      {kLA, 100, "LA 5 /x/ +3", kValid, 5, 5, 3, 0},
      {kLA, 100, "LA 5 /x/ +-3", kValid, 5, 5, -3, 0},
      {kLA, 100, "LA 5 /x/ +", kInvalid},
      {kLA, 100, "LA 5 /x/ -x", kInvalid},
      {kLA, 100, "LA 5 /x/ x3", kInvalid},
      {kLA, 100, "LA 5 /x/ >", kInvalid},
      {kLA, 100, "LA 5 /x/ 3 4", kInvalid},
      {kLA, 100, "LA 5 /x/ 0", kValid, 5, 5, 0, 0},
      {kLA, 100, "LA 5 /x/ 99999", kValid, 5, 5, 32767, 0},
      {kLA, 100, "LA 5 /x/ -99999", kValid, 5, 5, -32767, 0},
      {kLA, 100, "LA 5 /x/ -32767", kValid, 5, 5, -32767, 0},
      // NL after its shorthand put a '>' behind the first word.
      {kNL, 100, "NL 5 > 3", kValid, 5, 5, 3, 0},
      {kNL, 100, "NL 1-3 > -2", kValid, 1, 3, -2, 0},
      // The source line of ML, compared as a whole value.
      {kML, 20, "ML 1-5 20", kValid, 1, 5, 0, 20},
      {kML, 20, "ML 1-5 21", kInvalid},
      {kML, 20, "ML 1-5 0", kInvalid},
      {kML, 20, "ML 1-5 65546", kInvalid},  // not line 10 of a 16-bit wrap
      {kML, 20, "ML 1-5 99999999999", kInvalid},
      {kML, 20, "ML 1-5", kInvalid},
      {kML, 20, "ML 1-5 10 11", kInvalid},
      {kML, 20, "ML 1-5 x", kInvalid},
      {kML, 20, "ML 1-5 /a/ 7", kValid, 1, 5, 0, 7},
  };
  for (const Case& c : cases) {
    MemoryConsole console;
    EditorState state(console);
    AddBlankLines(state, c.lines);
    const bool valid = RunTyped(state, c.code, c.typed);
    EXPECT_EQ(valid, c.valid) << c.typed;
    if (!valid || !c.valid) continue;
    if (c.code != kLS) {
      EXPECT_EQ(state.command.firstLine, c.firstLine) << c.typed;
      EXPECT_EQ(state.command.lastLine, c.lastLine) << c.typed;
    }
    EXPECT_EQ(state.command.number2, c.number2) << c.typed;
    EXPECT_EQ(state.command.number3, c.number3) << c.typed;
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
    MemoryConsole console;
    EditorState state(console);
    AddBlankLines(state, 100);
    const bool valid = RunTyped(state, kC, c.typed);
    EXPECT_EQ(valid, c.valid) << c.typed;
    if (!valid || !c.valid) continue;
    EXPECT_EQ(state.command.firstLine, c.firstLine) << c.typed;
    EXPECT_EQ(state.command.lastLine, c.lastLine) << c.typed;
    EXPECT_EQ(state.command.text1Start, c.from) << c.typed;
    EXPECT_EQ(state.command.text1End, c.to) << c.typed;
    EXPECT_EQ(state.command.text2Start, c.target) << c.typed;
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
    MemoryConsole console;
    EditorState state(console);
    AddBlankLines(state, 10);
    const bool valid = RunTyped(state, kSD, c.typed);
    EXPECT_EQ(valid, c.valid) << c.typed;
    if (!valid || !c.valid) continue;
    EXPECT_EQ(state.sort.sortKeyStart, c.start) << c.typed;
    EXPECT_EQ(state.sort.sortKeyLength, c.length) << c.typed;
    EXPECT_EQ(state.sort.sortDescending, c.descending) << c.typed;
  }
}

// Each SD sets the key afresh; a rejected one leaves the last sort's key.
TEST(ParseSortKey, EachCommandSetsTheKeyAfresh) {
  MemoryConsole console;
  EditorState state(console);
  AddBlankLines(state, 10);
  ASSERT_TRUE(RunTyped(state, kSD, "SD 10 5 D"));
  EXPECT_FALSE(RunTyped(state, kSD, "SD 0 7"));
  EXPECT_EQ(state.sort.sortKeyStart, 10);
  EXPECT_EQ(state.sort.sortKeyLength, 5);
  EXPECT_TRUE(state.sort.sortDescending);
  ASSERT_TRUE(RunTyped(state, kSD, "SD 20"));
  EXPECT_EQ(state.sort.sortKeyStart, 20);
  EXPECT_EQ(state.sort.sortKeyLength, 141);
  EXPECT_FALSE(state.sort.sortDescending);
}

TEST(CheckPatternMask, SampleMustFitItsMask) {
  struct Case {
    int code;
    std::string typed;
    bool valid;
  };
  const std::vector<Case> cases = {
      {kLP, "LP 1-50 /A12/ANN/ >2", kValid},
      {kLP, "LP 1-9 /ab/NN/", kInvalid},
      {kLP, "LP 1-9 /ab1/aa/", kInvalid},
      {kLP, "LP 1-9 /aB1z/aAXx/", kValid},
      {kLP, "LP 1-9 /1a/nX/", kValid},
      {kLP, "LP 1-9 /a/A/", kInvalid},
      {kLP, "LP 1-9 /A/a/", kInvalid},
      {kLP, "LP 1-9 /-/X/", kInvalid},
      {kLP, "LP 1-9 /-?!/?Ee/", kValid},
      {kLP, "LP 1-9 /x/Q/", kInvalid},  // not a mask character
      {kLP, "LP 1-9 /x/y/", kInvalid},
      {kLP, "LP 1-9 ///", kInvalid},     // an empty mask
      {kLP, "LP 1-9", kInvalid},         // no sample at all
      {kLP, "LP 1-9 /" + std::string(31, 'a') + "/" + std::string(31, 'a') + "/", kValid},
      {kLP, "LP 1-9 /" + std::string(32, 'a') + "/" + std::string(32, 'a') + "/", kInvalid},
      {kPP, "PP 1-9 /A1/AN/x/ 2", kValid},
      {kPP, "PP 1-9 /A1/NN/x/", kInvalid},
  };
  for (const Case& c : cases) {
    MemoryConsole console;
    EditorState state(console);
    AddBlankLines(state, 100);
    EXPECT_EQ(RunTyped(state, c.code, c.typed), c.valid) << c.typed;
  }
}

}  // namespace
}  // namespace tarnwick
