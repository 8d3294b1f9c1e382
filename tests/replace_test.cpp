// R, RA, RT and IT, driven with a filled-in command record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "state/command_codes.h"
#include "state/state.h"
#include "operations/replace.h"
#include "selection/numeric_arguments.h"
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

// The typed width travels in number3, and a row without one leaves it at 0, which the check
// replaces by 8. An accepted width also fills both texts: RT looks for a tab and puts in that many
// blanks, IT does the reverse. 31 is the widest width accepted here; 32 is refused.
TEST(CheckTabWidth, WidthAndFilterTexts) {
  struct Case {
    int code = 0, typed = 0;
    bool accepted = false;
    int width = 0;
    std::string text1 = "", text2 = "";
  };
  // clang-format off
  const std::vector<Case> cases = {
      {.code = kRT, .accepted = true, .width = 8, .text1 = "\t", .text2 = Blanks(8)},
      {.code = kRT, .typed = 4, .accepted = true, .width = 4, .text1 = "\t", .text2 = Blanks(4)},
      {.code = kRT, .typed = 31, .accepted = true, .width = 31, .text1 = "\t", .text2 = Blanks(31)},
      {.code = kRT, .typed = 32},
      {.code = kIT, .accepted = true, .width = 8, .text1 = Blanks(8), .text2 = "\t"},
      {.code = kIT, .typed = 1, .accepted = true, .width = 1, .text1 = " ", .text2 = "\t"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.code) + " width " + std::to_string(c.typed));
    // The check writes into the command record, so each row gets an editor of its own and no width
    // or text carries over to the next.
    test::Editor editor;
    editor.state.command.number3 = c.typed;
    ASSERT_EQ(CheckTabWidth(editor.state, Row(c.code)), c.accepted);
    // A refused row names no width or texts to expect, so only the return value is compared for
    // it.
    if (!c.accepted) continue;
    EXPECT_EQ(editor.state.command.number3, c.width);
    EXPECT_EQ(editor.state.command.text1, c.text1);
    EXPECT_EQ(editor.state.command.text2, c.text2);
  }
}

// Each row runs one command over a table of a single line, then compares the text, the change
// flag, the console output and the line's list mark. Rows differ from the defaults only in the
// fields they name.
TEST(ReplaceText, PerLineRules) {
  struct Case {
    const char* name = "";
    int code = kR;
    // First column shown. With 3, "cat cat" becomes "cat dog": the first cat starts in column 1,
    // left of the window, so R takes the one in column 5.
    int window = 1;
    std::string text1 = "", text2 = "";
    // Tells an empty first text that was given, as in //new/, from no texts at all. Both leave
    // text1 empty, but R puts "new" before a blank line only when this is set.
    bool text1Empty = false;
    int width = 0;  // RT and IT: the typed width
    std::string line = "", expected = "";
    // Kept apart from whether the text differs. IT 8 on "abcd", eight blanks and "efgh" finds
    // eight blanks in a row, so the line is visited, yet columns 1-8 and 9-16 are each only half
    // blank and nothing is replaced.
    bool visited = false;  // marked, listed and counted as a change
  };
  // With the four dots that follow it in the row, this puts cat in columns 71 to 73.
  const std::string x66 = std::string(66, 'x');
  // 150 characters holding 20 a's; each a grows by two under /a/abc/.
  std::string twentyA;
  // Twenty groups of 7 make 140 characters; the ten dots added below bring the line to 150.
  for (int k = 0; k < 20; ++k) twentyA += "a" + std::string(6, '.');
  twentyA += std::string(10, '.');
  std::string twentyAGrown;
  for (int k = 0; k < 20; ++k) twentyAGrown += "abc" + std::string(6, '.');
  // The grown groups have 9 characters each, 180 in all. The cut keeps 17 whole groups (153) and
  // "abc....", so the line's ten closing dots are pushed out and need not be built here.
  twentyAGrown = twentyAGrown.substr(0, 160);

  // clang-format off
  const std::vector<Case> cases = {
      {.name = "R: the first shown occurrence only", .code = kR, .text1 = "cat", .text2 = "dog",
       .line = "a cat and a cat", .expected = "a dog and a cat", .visited = true},
      {.name = "R: occurrences left of the window are not replaced", .code = kR, .window = 3, .text1 = "cat",
       .text2 = "dog", .line = "cat cat", .expected = "cat dog", .visited = true},
      {.name = "R: an occurrence only past the window is not visited", .code = kR, .text1 = "cat", .text2 = "dog",
       .line = x66 + "....cat", .expected = x66 + "....cat"},
      {.name = "R: a longer text is cut at 160", .code = kR, .text1 = "a", .text2 = "xyz",
       .line = "a" + std::string(158, 'b'), .expected = "xyz" + std::string(157, 'b'), .visited = true},
      {.name = "R //new/ puts the text in front of a blank line", .code = kR, .text2 = "new", .text1Empty = true,
       .line = "  ", .expected = "new  ", .visited = true},
      {.name = "R //new/ leaves a line with text alone", .code = kR, .text2 = "new", .text1Empty = true,
       .line = "text", .expected = "text"},
      {.name = "R without texts changes nothing", .code = kR, .line = "abc", .expected = "abc"},
      {.name = "RA /a/aa/ doubles every a (two-step)", .code = kRA, .text1 = "a", .text2 = "aa", .line = "banana",
       .expected = "baanaanaa", .visited = true},
      {.name = "RA /aa/a/ replaces pairs until none is left (direct)", .code = kRA, .text1 = "aa", .text2 = "a",
       .line = "aaaa", .expected = "a", .visited = true},
      {.name = "RA /x// removes every x", .code = kRA, .text1 = "x", .line = "xaxbx", .expected = "ab",
       .visited = true},
      {.name = "RA /ab/ba/ moves every b to the front (direct)", .code = kRA, .text1 = "ab", .text2 = "ba",
       .line = "aabab", .expected = "bbaaa", .visited = true},
      {.name = "RA replaces outside the window too", .code = kRA, .window = 5, .text1 = "a", .text2 = "b",
       .line = "a...a" + std::string(100, '.') + "a", .expected = "b...b" + std::string(100, '.') + "b",
       .visited = true},
      {.name = "RA /a/abc/ grows a 150-character line to 160", .code = kRA, .text1 = "a", .text2 = "abc",
       .line = twentyA, .expected = twentyAGrown, .visited = true},
      {.name = "RA keeps a character of code 0 in the line", .code = kRA, .text1 = "a", .text2 = "aa",
       .line = std::string("a\0b", 3), .expected = std::string("aa\0b", 4), .visited = true},
      {.name = "RA //new/ changes nothing but counts", .code = kRA, .text2 = "new", .text1Empty = true, .line = " ",
       .expected = " ", .visited = true},
      {.name = "RA without texts changes nothing but counts", .code = kRA, .line = "abc", .expected = "abc",
       .visited = true},
      {.name = "RT: stops every 8 columns", .code = kRT, .line = "a\tb\tc",
       .expected = "a" + Blanks(7) + "b" + Blanks(7) + "c", .visited = true},
      {.name = "RT 4", .code = kRT, .width = 4, .line = "\tx\ty", .expected = Blanks(4) + "x" + Blanks(3) + "y",
       .visited = true},
      {.name = "RT 1: every tab becomes one blank", .code = kRT, .width = 1, .line = "a\t\tb", .expected = "a  b",
       .visited = true},
      {.name = "RT: a line without a tab is not visited", .code = kRT, .line = "a b", .expected = "a b"},
      {.name = "RT: a tab left of the window does not select the line", .code = kRT, .window = 3, .line = "\tab",
       .expected = "\tab"},
      {.name = "RT: the result is cut at 160", .code = kRT, .window = 100, .line = std::string(150, 'x') + "\t\tz",
       .expected = std::string(150, 'x') + Blanks(10), .visited = true},
      {.name = "IT 4: whole blank cells from the last one down", .code = kIT, .width = 4,
       .line = "ab" + Blanks(10) + "x", .expected = "ab  \t\tx", .visited = true},
      {.name = "IT 1: every blank but one in the last column", .code = kIT, .width = 1, .line = "a b  c ",
       .expected = "a\tb\t\tc ", .visited = true},
      {.name = "IT 8: two cells and a partial one", .code = kIT, .line = Blanks(16) + "x", .expected = "\t\tx",
       .visited = true},
      {.name = "IT 8: a line of exactly one blank cell", .code = kIT, .line = Blanks(8), .expected = "\t",
       .visited = true},
      {.name = "IT 8: blanks across a cell border stay", .code = kIT, .line = "abcd" + Blanks(8) + "efgh",
       .expected = "abcd" + Blanks(8) + "efgh", .visited = true},
      {.name = "IT 4: too few blanks in a row is not visited", .code = kIT, .width = 4, .line = "a   b",
       .expected = "a   b"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::Editor editor;
    AddLines(editor.state, {c.line});
    CommandRecord& command = editor.state.command;
    command.lastLine = 1;
    command.windowColumn = c.window;
    command.text1 = c.text1;
    command.text2 = c.text2;
    command.text1Empty = c.text1Empty;
    command.number3 = c.width;
    if (c.code == kRT || c.code == kIT) {
      // Must come before ReplaceText: RT and IT rows carry no texts of their own, and this call
      // derives them from number3. A refusal ends the whole test, since the replacement would have
      // nothing to look for.
      ASSERT_TRUE(CheckTabWidth(editor.state, Row(c.code)));
    }
    EXPECT_TRUE(ReplaceText(editor.state, Row(c.code)));
    // In the RT row cut at 160, the first tab stands in column 151 and fills up to the stop at
    // 152, the second fills 153 to 160, and z would land in 161 and is lost.
    EXPECT_EQ(Texts(editor.state), std::vector<std::string>{c.expected});
    // Follows the visit, not a difference in the text: RA without texts sets it on an unchanged
    // line.
    EXPECT_EQ(command.modified, c.visited);
    // The ruler comes out even when no line was visited. A visited line is listed before it, with
    // its new text and from the window column on.
    EXPECT_EQ(editor.console.output, (c.visited ? ListedAt(1, c.window, c.expected) : "") + RulerAt(c.window));
    // The mark serves only the listing and must not outlast the command.
    EXPECT_FALSE(editor.state.lines.Line(1).listMark);
  }
}

// The characters of UTF-8 bytes, as a line or a typed text holds them.
LineText Decoded(const std::string& bytes) {
  LineText text;
  AssignDecoded(text, bytes, Charset::kUtf8);
  return text;
}

// RA's two-step mode on lines and texts beyond ASCII: found, replaced and cut
// by characters, whatever their width, kept bytes among them.
TEST(ReplaceText, TwoStepModeOnWideCharacters) {
  struct Case {
    std::string line, text1, text2, expected;
  };
  // Despite its name, fiftyEight gets 158 characters. Each one takes three bytes, so sixty has 180
  // bytes but 60 characters: a limit of 160 counted in bytes would cut it, one counted in
  // characters leaves it whole.
  std::string sixty, fiftyEight;
  for (int k = 0; k < 60; ++k) sixty += "中";
  for (int k = 0; k < 158; ++k) fiftyEight += "中";
  const std::vector<Case> cases = {
      {"ааа", "а", "аа", "аааааа"},
      {"café", "é", "xy", "cafxy"},
      {"аbc", "аb", "xyz", "xyzc"},
      {"中x中", "中", "中文", "中文x中文"},
      {"d" + sixty, "d", "dd", "dd" + sixty},
      {"d" + fiftyEight + "中", "d", "dd", "dd" + fiftyEight},  // 161 characters cut to 160, between two
      {"èa", "a", "a", "èa"},
      {"a\xff\xff"
       "b",
       "\xff", "\xff\xff",
       "a\xff\xff\xff\xff"
       "b"},  // kept bytes
      {"😀a😀", "😀", "😀😀", "😀😀a😀😀"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    test::Editor editor;
    // The line is decoded as UTF-8 explicitly, like the two texts below, so that all three hold
    // the same kind of characters when they are compared.
    editor.state.lines.Append().text = Decoded(c.line);
    Renumber(editor.state.lines);
    CommandRecord& command = editor.state.command;
    command.lastLine = 1;
    command.echo = false;
    command.text1 = Decoded(c.text1);
    command.text2 = Decoded(c.text2);
    EXPECT_TRUE(ReplaceText(editor.state, Row(kRA)));
    // Two-step mode changes each original occurrence once and does not search what it put in.
    // Direct mode repeats until none is left, which would never end for "a" to "aa" or "a" to "a".
    // The mode is also expected where the new text does not contain the old, as in "é" to "xy".
    EXPECT_EQ(command.replaceMode, 2);
    EXPECT_EQ(Texts(editor.state), std::vector<std::string>{c.expected});
  }
  // The mode is decided before the first line, also when no line is visited.
  test::Editor editor;
  // No line is added to this editor, so the mode checked below can come only from the two texts.
  editor.state.command.text1 = "x";
  editor.state.command.text2 = "xx";
  EXPECT_TRUE(ReplaceText(editor.state, Row(kRA)));
  EXPECT_EQ(editor.state.command.replaceMode, 2);
}

TEST(ReplaceText, RangeDatasetAndEcho) {
  test::Editor editor;
  AddLines(editor.state, {"cat", "cat", "cat", "cat", "dog"}, {1, 0, 1, 1, 1});
  CommandRecord& command = editor.state.command;
  command.firstLine = 2;
  command.lastLine = 5;
  command.text1 = "cat";
  command.text2 = "cow";
  command.echo = false;
  ReplaceText(editor.state, Row(kR));
  // Line 1 lies before the range, line 2 is hidden, line 5 does not show cat.
  EXPECT_EQ(Texts(editor.state), (std::vector<std::string>{"cat", "cat", "cow", "cow", "dog"}));
  // With echo off the ruler is left out too, not just the changed lines.
  EXPECT_EQ(editor.console.output, "");
  EXPECT_TRUE(command.modified);
  for (int i = 1; i <= 5; ++i) EXPECT_FALSE(editor.state.lines.Line(i).listMark) << i;

  // With echo on the changed lines are listed in table order.
  ResetCommandRecord(command);
  // The reset clears the first command's settings, so the range, texts and echo are given anew.
  // The lines now read cat, cat, cow, cow, dog.
  command.echo = true;
  command.lastLine = 5;
  command.text1 = "o";
  command.text2 = "oo";
  ReplaceText(editor.state, Row(kRA));
  EXPECT_EQ(editor.console.output, Listed(3, "coow") + Listed(4, "coow") + Listed(5, "doog") + kRuler);
  EXPECT_EQ(command.replaceMode, 2);
}

}  // namespace
}  // namespace tarnwick
