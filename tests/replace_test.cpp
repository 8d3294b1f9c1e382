// R, RA, RT and IT, driven with a filled-in command record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "state/command_codes.h"
#include "state/state.h"
#include "operations/replace.h"
#include "platform/memory_console.h"
#include "tests/test_support.h"

namespace tarnwick {
namespace {

using namespace code;  // command codes by name

using test::Blanks;
using test::ListedAt;
using test::RulerAt;
using test::AddLines;
using test::Listed;
using test::kRuler;
using test::Texts;
using test::Row;

TEST(CheckTabWidth, WidthAndFilterTexts) {
  struct Case {
    int code, typed;
    bool accepted;
    int width;
    std::string text1, text2;
  };
  const std::vector<Case> cases = {
      {kRT, 0, true, 8, "\t", Blanks(8)}, {kRT, 4, true, 4, "\t", Blanks(4)},
      {kRT, 31, true, 31, "\t", Blanks(31)}, {kRT, 32, false, 0, "", ""},
      {kIT, 0, true, 8, Blanks(8), "\t"}, {kIT, 1, true, 1, " ", "\t"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.code) + " width " + std::to_string(c.typed));
    MemoryConsole console;
    EditorState state(console);
    state.command.code = c.code;
    state.command.number3 = c.typed;
    ASSERT_EQ(CheckTabWidth(state, Row(c.code)), c.accepted);
    if (!c.accepted) continue;
    EXPECT_EQ(state.command.number3, c.width);
    EXPECT_EQ(state.command.text1, c.text1);
    EXPECT_EQ(state.command.text2, c.text2);
  }
}

TEST(ReplaceText, PerLineRules) {
  struct Case {
    const char* name;
    int code;
    int window;
    std::string text1, text2;
    bool text1Empty;
    int width;  // RT and IT: the typed width
    std::string line, expected;
    bool visited;  // marked, listed and counted as a change
  };
  const std::string x66 = std::string(66, 'x');
  // 150 characters holding 20 a's; each a grows by two under /a/abc/.
  std::string twentyA;
  for (int k = 0; k < 20; ++k) twentyA += "a" + std::string(6, '.');
  twentyA += std::string(10, '.');
  std::string twentyAGrown;
  for (int k = 0; k < 20; ++k) twentyAGrown += "abc" + std::string(6, '.');
  twentyAGrown = twentyAGrown.substr(0, 160);

  const std::vector<Case> cases = {
      {"R: the first shown occurrence only", kR, 1, "cat", "dog", false, 0, "a cat and a cat", "a dog and a cat", true},
      {"R: occurrences left of the window are not replaced", kR, 3, "cat", "dog", false, 0, "cat cat", "cat dog",
       true},
      {"R: an occurrence only past the window is not visited", kR, 1, "cat", "dog", false, 0, x66 + "....cat",
       x66 + "....cat", false},
      {"R: a longer text is cut at 160", kR, 1, "a", "xyz", false, 0, "a" + std::string(158, 'b'),
       "xyz" + std::string(157, 'b'), true},
      {"R //new/ puts the text in front of a blank line", kR, 1, "", "new", true, 0, "  ", "new  ", true},
      {"R //new/ leaves a line with text alone", kR, 1, "", "new", true, 0, "text", "text", false},
      {"R without texts changes nothing", kR, 1, "", "", false, 0, "abc", "abc", false},
      {"RA /a/aa/ doubles every a (two-step)", kRA, 1, "a", "aa", false, 0, "banana", "baanaanaa", true},
      {"RA /aa/a/ replaces pairs until none is left (direct)", kRA, 1, "aa", "a", false, 0, "aaaa", "a", true},
      {"RA /x// removes every x", kRA, 1, "x", "", false, 0, "xaxbx", "ab", true},
      {"RA /ab/ba/ moves every b to the front (direct)", kRA, 1, "ab", "ba", false, 0, "aabab", "bbaaa", true},
      {"RA replaces outside the window too", kRA, 5, "a", "b", false, 0, "a...a" + std::string(100, '.') + "a",
       "b...b" + std::string(100, '.') + "b", true},
      {"RA /a/abc/ grows a 150-character line to 160", kRA, 1, "a", "abc", false, 0, twentyA, twentyAGrown, true},
      {"RA keeps a character of code 0 in the line", kRA, 1, "a", "aa", false, 0, std::string("a\0b", 3),
       std::string("aa\0b", 4), true},
      {"RA //new/ changes nothing but counts", kRA, 1, "", "new", true, 0, " ", " ", true},
      {"RA without texts changes nothing but counts", kRA, 1, "", "", false, 0, "abc", "abc", true},
      {"RT: stops every 8 columns", kRT, 1, "", "", false, 0, "a\tb\tc", "a" + Blanks(7) + "b" + Blanks(7) + "c",
       true},
      {"RT 4", kRT, 1, "", "", false, 4, "\tx\ty", Blanks(4) + "x" + Blanks(3) + "y", true},
      {"RT 1: every tab becomes one blank", kRT, 1, "", "", false, 1, "a\t\tb", "a  b", true},
      {"RT: a line without a tab is not visited", kRT, 1, "", "", false, 0, "a b", "a b", false},
      {"RT: a tab left of the window does not select the line", kRT, 3, "", "", false, 0, "\tab", "\tab", false},
      {"RT: the result is cut at 160", kRT, 100, "", "", false, 0, std::string(150, 'x') + "\t\tz",
       std::string(150, 'x') + Blanks(10), true},
      {"IT 4: whole blank cells from the last one down", kIT, 1, "", "", false, 4, "ab" + Blanks(10) + "x",
       "ab  \t\tx", true},
      {"IT 1: every blank but one in the last column", kIT, 1, "", "", false, 1, "a b  c ", "a\tb\t\tc ", true},
      {"IT 8: two cells and a partial one", kIT, 1, "", "", false, 0, Blanks(16) + "x", "\t\tx", true},
      {"IT 8: a line of exactly one blank cell", kIT, 1, "", "", false, 0, Blanks(8), "\t", true},
      {"IT 8: blanks across a cell border stay", kIT, 1, "", "", false, 0, "abcd" + Blanks(8) + "efgh",
       "abcd" + Blanks(8) + "efgh", true},
      {"IT 4: too few blanks in a row is not visited", kIT, 1, "", "", false, 4, "a   b", "a   b", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryConsole console;
    EditorState state(console);
    AddLines(state, {c.line});
    CommandRecord& command = state.command;
    command.code = c.code;
    command.lastLine = 1;
    command.windowColumn = c.window;
    command.text1 = c.text1;
    command.text2 = c.text2;
    command.text1Empty = c.text1Empty;
    command.number3 = c.width;
    if (c.code == kRT || c.code == kIT) {
      ASSERT_TRUE(CheckTabWidth(state, Row(c.code)));
    }
    ReplaceText(state, Row(c.code));
    EXPECT_EQ(Texts(state), std::vector<std::string>{c.expected});
    EXPECT_EQ(command.modified, c.visited);
    EXPECT_EQ(console.output, (c.visited ? ListedAt(1, c.window, c.expected) : "") + RulerAt(c.window));
    EXPECT_FALSE(state.lines.Line(1).listMark);
    EXPECT_NE(command.code, 0);
  }
}

TEST(ReplaceText, RangeDatasetAndEcho) {
  MemoryConsole console;
  EditorState state(console);
  AddLines(state, {"cat", "cat", "cat", "cat", "dog"}, {1, 0, 1, 1, 1});
  CommandRecord& command = state.command;
  command.code = kR;
  command.firstLine = 2;
  command.lastLine = 5;
  command.text1 = "cat";
  command.text2 = "cow";
  command.echo = false;
  ReplaceText(state, Row(kR));
  // Line 1 lies before the range, line 2 is hidden, line 5 does not show cat.
  EXPECT_EQ(Texts(state), (std::vector<std::string>{"cat", "cat", "cow", "cow", "dog"}));
  EXPECT_EQ(console.output, "");
  EXPECT_TRUE(command.modified);
  for (int i = 1; i <= 5; ++i) EXPECT_FALSE(state.lines.Line(i).listMark) << i;

  // With echo on the changed lines are listed in table order.
  ResetCommandRecord(command);
  command.echo = true;
  command.code = kRA;
  command.lastLine = 5;
  command.text1 = "o";
  command.text2 = "oo";
  ReplaceText(state, Row(kRA));
  EXPECT_EQ(console.output, Listed(3, "coow") + Listed(4, "coow") + Listed(5, "doog") + kRuler);
  EXPECT_EQ(command.replaceMode, 2);
}

}  // namespace
}  // namespace tarnwick
