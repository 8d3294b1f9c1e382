// PP, IP and CP, driven with a filled-in command record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "state/command_codes.h"
#include "state/state.h"
#include "operations/between_lines.h"
#include "platform/memory_console.h"
#include "tests/test_support.h"

namespace tarnwick {
namespace {

using namespace code;  // command codes by name

using test::AddLines;
using test::ListedAt;
using test::RulerAt;
using test::Texts;
using test::Row;

// Runs the move and copy operations on a few short lines and compares the texts, the modified flag
// and the console output. Each case gets a fresh editor: its lines go in first, then the command
// record is filled by hand instead of by a parser, then MoveMatch runs with the table row of the
// command code. Digits are matched by kind and not by value, so pattern 12 under mask NN finds 34.
// The second test repeats a copy with echo off, where the text still changes but nothing is
// printed.
TEST(MoveMatch, SameLineOtherLinesAndSkippedSources) {
  struct Case {
    const char* name = "";
    int code = 0;
    std::vector<std::string> texts = {};
    // A 0 hides the line at that position and a 1 shows it. Left empty, every line of the case is
    // visible.
    std::vector<int> datasets = {};
    int first = 0, last = 0;
    std::string pattern = "", mask = "", anchor = "";
    int offset = 0;
    int window = 0;
    std::vector<std::string> expected = {};
    std::vector<int> listed = {};
  };
  // The lengths fill a line to exactly 160: "12 Total" is 8 characters plus 152, "12Total" is 7
  // plus 153, "x12y" is 4 plus 156. Putting 12 behind Total before removing the old 12 would pass
  // through 162 characters, so a cut made too early would lose the end of the line. With overlap
  // the result really is one too long, 5 plus 156, and exactly one z goes.
  const std::string x152(152, 'x');
  const std::string x153(153, 'x');
  const std::string z156(156, 'z');
  // clang-format off
  const std::vector<Case> cases = {
      {.name = "PP 0: the digits take the anchor's place", .code = kPP, .texts = {"ab 34 Total"}, .first = 1,
       .last = 1, .pattern = "12", .mask = "NN", .anchor = "Total", .window = 1, .expected = {"ab  34"},
       .listed = {1}},
      {.name = "IP 0: after the anchor, removed from where they were", .code = kIP, .texts = {"ab 34 Total"},
       .first = 1, .last = 1, .pattern = "12", .mask = "NN", .anchor = "Total", .window = 1,
       .expected = {"ab  Total34"}, .listed = {1}},
      {.name = "CP 0: a copy after the anchor", .code = kCP, .texts = {"ab 34 Total"}, .first = 1, .last = 1,
       .pattern = "12", .mask = "NN", .anchor = "Total", .window = 1, .expected = {"ab 34 Total34"}, .listed = {1}},
      {.name = "PP 0: where found text and anchor overlap the anchor stays", .code = kPP, .texts = {"x12y"},
       .first = 1, .last = 1, .pattern = "12", .mask = "NN", .anchor = "2y", .window = 1, .expected = {"x12"},
       .listed = {1}},
      {.name = "IP 0: overlap", .code = kIP, .texts = {"x12y"}, .first = 1, .last = 1, .pattern = "12",
       .mask = "NN", .anchor = "2y", .window = 1, .expected = {"x2y12"}, .listed = {1}},
      {.name = "PP 0: a character of code 0 stays", .code = kPP, .texts = {std::string("\0 12 Total", 10)},
       .first = 1, .last = 1, .pattern = "12", .mask = "NN", .anchor = "Total", .window = 1,
       .expected = {std::string("\0  12", 5)}, .listed = {1}},
      {.name = "PP 0: both searches look only at the window", .code = kPP, .texts = {"12 Total 34"}, .first = 1,
       .last = 1, .pattern = "12", .mask = "NN", .anchor = "Total", .window = 4, .expected = {"12 34 "},
       .listed = {1}},
      {.name = "IP 0 within a full line keeps every character", .code = kIP, .texts = {"12Total" + x153},
       .first = 1, .last = 1, .pattern = "12", .mask = "NN", .anchor = "Total", .window = 1,
       .expected = {"Total12" + x153}, .listed = {1}},
      {.name = "PP 0 within a full line keeps every character", .code = kPP, .texts = {"12 Total" + x152},
       .first = 1, .last = 1, .pattern = "12", .mask = "NN", .anchor = "Total", .window = 1,
       .expected = {" 12" + x152}, .listed = {1}},
      {.name = "IP 0 with overlap on a full line is cut at 160 only at the end", .code = kIP,
       .texts = {"x12y" + z156}, .first = 1, .last = 1, .pattern = "12", .mask = "NN", .anchor = "2y", .window = 1,
       .expected = {"x2y12" + z156.substr(1)}, .listed = {1}},
      {.name = "PP 1: out of one line into the anchor of the next", .code = kPP, .texts = {"a 12 b", "x Total y"},
       .first = 1, .last = 1, .pattern = "12", .mask = "NN", .anchor = "Total", .offset = 1, .window = 1,
       .expected = {"a  b", "x 12 y"}, .listed = {1, 2}},
      {.name = "IP 1", .code = kIP, .texts = {"a 12 b", "Total"}, .first = 1, .last = 1, .pattern = "12",
       .mask = "NN", .anchor = "Total", .offset = 1, .window = 1, .expected = {"a  b", "Total12"},
       .listed = {1, 2}},
      {.name = "CP 1 leaves the source as it was", .code = kCP, .texts = {"a 12 b", "Total"}, .first = 1, .last = 1,
       .pattern = "12", .mask = "NN", .anchor = "Total", .offset = 1, .window = 1,
       .expected = {"a 12 b", "Total12"}, .listed = {1, 2}},
      {.name = "IP -1: the first line has no target", .code = kIP, .texts = {"Total 56", "a 12"}, .first = 1,
       .last = 2, .pattern = "12", .mask = "NN", .anchor = "Total", .offset = -1, .window = 1,
       .expected = {"Total12 56", "a "}, .listed = {1, 2}},
      {.name = "a hidden target is never changed", .code = kIP, .texts = {"a 12", "Total"}, .datasets = {1, 0},
       .first = 1, .last = 2, .pattern = "12", .mask = "NN", .anchor = "Total", .offset = 1, .window = 1,
       .expected = {"a 12", "Total"}},
      {.name = "a hidden source is passed over", .code = kCP, .texts = {"a 12", "Total"}, .datasets = {0, 1},
       .first = 1, .last = 2, .pattern = "12", .mask = "NN", .anchor = "Total", .offset = 1, .window = 1,
       .expected = {"a 12", "Total"}},
      {.name = "no anchor or no match: nothing happens", .code = kPP, .texts = {"a 12", "b", "Total"}, .first = 1,
       .last = 3, .pattern = "12", .mask = "NN", .anchor = "Total", .offset = 1, .window = 1,
       .expected = {"a 12", "b", "Total"}},
      {.name = "a target inside the range is searched again", .code = kIP, .texts = {"12", "Total", "Total"},
       .first = 1, .last = 3, .pattern = "12", .mask = "NN", .anchor = "Total", .offset = 1, .window = 1,
       .expected = {"", "Total", "Total12"}, .listed = {1, 2, 3}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::Editor editor;
    AddLines(editor.state, c.texts, c.datasets);
    CommandRecord& command = editor.state.command;
    command.firstLine = c.first;
    command.lastLine = c.last;
    command.text1 = c.pattern;
    command.text2 = c.mask;
    command.text3 = c.anchor;
    command.number2 = c.offset;
    command.windowColumn = c.window;
    // The operation also returns true when no line matched, so success says nothing about a
    // change; the modified flag does.
    EXPECT_TRUE(MoveMatch(editor.state, Row(c.code)));
    EXPECT_EQ(Texts(editor.state), c.expected);
    EXPECT_EQ(command.modified, !c.listed.empty());
    std::string listing;
    for (int p : c.listed) listing += ListedAt(p, c.window, c.expected[static_cast<std::size_t>(p - 1)]);
    // The ruler is expected even when no line is listed, so a case without hits still prints
    // something.
    EXPECT_EQ(editor.console.output, listing + RulerAt(c.window));
  }
}

TEST(MoveMatch, EchoOffMarksNothing) {
  test::Editor editor;
  AddLines(editor.state, {"a 12", "Total"});
  CommandRecord& command = editor.state.command;
  command.firstLine = 1;
  command.lastLine = 1;
  command.text1 = "12";
  command.text2 = "NN";
  command.text3 = "Total";
  command.number2 = 1;
  command.echo = false;
  MoveMatch(editor.state, Row(kCP));
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ(Texts(editor.state), (std::vector<std::string>{"a 12", "Total12"}));
  EXPECT_EQ(editor.console.output, "");
  EXPECT_TRUE(command.modified);
  // Both source and target are checked, since with echo on a copy to another line lists the two of
  // them.
  EXPECT_FALSE(editor.state.lines.Line(1).listMark);
  EXPECT_FALSE(editor.state.lines.Line(2).listMark);
}

}  // namespace
}  // namespace tarnwick
