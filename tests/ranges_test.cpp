// Range resolution with the LF and LT pages, the line filters, context
// marking and the dataset exchange.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "state/command_codes.h"
#include "state/program_exit.h"
#include "state/state.h"
#include "platform/memory_console.h"
#include "selection/ranges.h"
#include "tests/test_support.h"

namespace tarnwick {
namespace {

using test::AddLines;
using test::Fill;
using test::Row;

using namespace code;  // command codes by name

std::vector<int> Marked(const EditorState& state) {
  std::vector<int> marked;
  for (int i = 1; i <= state.LineCount(); ++i)
    if (state.lines.Line(i).listMark) marked.push_back(i);
  return marked;
}

TEST(ResolveRange, ClampsAndPagesForwardAndBackward) {
  struct Case {
    const char* what = "";
    int lines = 100;
    std::set<int> hidden = {};
    int dataset = 1;
    int code = 0, firstLine = 0, lastLine = 0, currentLine = 0;
    int first = 0, last = 0, currentAfter = 0;
    int pageLines = Console::kPageLines;  // as the console gives it
  };
  // clang-format off
  const std::vector<Case> cases = {
      {.what = "LF from the start", .code = kLF, .lastLine = 100, .currentLine = 1, .first = 1, .last = 27,
       .currentAfter = 27},
      {.what = "LF again shares one line", .code = kLF, .lastLine = 100, .currentLine = 27, .first = 27, .last = 53,
       .currentAfter = 53},
      {.what = "LF 90 stops at the end", .code = kLF, .firstLine = 90, .lastLine = 90, .currentLine = 1,
       .first = 90, .last = 100, .currentAfter = 100},
      {.what = "LF at the last line", .code = kLF, .lastLine = 100, .currentLine = 100, .first = 100, .last = 100,
       .currentAfter = 100},
      {.what = "LF 5-10 replaces the typed end", .code = kLF, .firstLine = 5, .lastLine = 10, .currentLine = 1,
       .first = 5, .last = 31, .currentAfter = 31},
      {.what = "LF walks over hidden lines", .hidden = {2, 3, 4, 5}, .code = kLF, .firstLine = 1, .lastLine = 1,
       .currentLine = 1, .first = 1, .last = 31, .currentAfter = 31},
      {.what = "LF in the hidden dataset", .hidden = {3, 50}, .dataset = 0, .code = kLF, .firstLine = 1,
       .lastLine = 1, .currentLine = 1, .first = 1, .last = 100, .currentAfter = 100},
      {.what = "LF from beyond the end", .code = kLF, .lastLine = 100, .currentLine = 500, .first = 100,
       .last = 100, .currentAfter = 100},
      {.what = "LT from the end", .code = kLT, .lastLine = 100, .currentLine = 1, .first = 74, .last = 100,
       .currentAfter = 74},
      {.what = "LT 30", .code = kLT, .firstLine = 30, .lastLine = 30, .currentLine = 1, .first = 4, .last = 30,
       .currentAfter = 4},
      {.what = "LT 10 stops at line 1", .code = kLT, .firstLine = 10, .lastLine = 10, .currentLine = 50, .first = 1,
       .last = 10, .currentAfter = 1},
      {.what = "LT walks over hidden lines", .hidden = {96, 97, 98, 99}, .code = kLT, .lastLine = 100,
       .currentLine = 1, .first = 70, .last = 100, .currentAfter = 70},
      {.what = "LT on one line", .lines = 1, .code = kLT, .lastLine = 1, .currentLine = 1, .first = 1, .last = 1,
       .currentAfter = 1},
      {.what = "LF on a terminal of 24 rows", .code = kLF, .lastLine = 100, .currentLine = 1, .first = 1,
       .last = 21, .currentAfter = 21, .pageLines = 21},
      {.what = "LF again on it shares one line", .code = kLF, .lastLine = 100, .currentLine = 21, .first = 21,
       .last = 41, .currentAfter = 41, .pageLines = 21},
      {.what = "LT on it", .code = kLT, .lastLine = 100, .currentLine = 1, .first = 80, .last = 100,
       .currentAfter = 80, .pageLines = 21},
      {.what = "the shortest page walks over hidden lines", .hidden = {2, 3}, .code = kLF, .firstLine = 1,
       .lastLine = 1, .currentLine = 1, .first = 1, .last = 7, .currentAfter = 7, .pageLines = 5},
      {.what = "L without range", .code = kL, .lastLine = 100, .currentLine = 7, .first = 1, .last = 100,
       .currentAfter = 7},
      {.what = "LA first beyond the end", .code = kLA, .firstLine = 500, .lastLine = 600, .currentLine = 7,
       .first = 100, .last = 100, .currentAfter = 7},
      {.what = "LA last below first", .code = kLA, .firstLine = 50, .lastLine = 3, .currentLine = 7, .first = 50,
       .last = 50, .currentAfter = 7},
      {.what = "LA first below 1", .code = kLA, .firstLine = -4, .currentLine = 7, .first = 1, .last = 1,
       .currentAfter = 7},
      {.what = "LF on an empty table", .lines = 0, .code = kLF, .currentLine = 9, .first = 1, .currentAfter = 9},
      {.what = "LT on an empty table", .lines = 0, .code = kLT, .currentLine = 9, .first = 1, .currentAfter = 9},
      {.what = "L on an empty table", .lines = 0, .code = kL, .currentLine = 9, .first = 1, .currentAfter = 9},
      {.what = "L does not page on a short terminal", .code = kL, .lastLine = 100, .currentLine = 7, .first = 1,
       .last = 100, .currentAfter = 7, .pageLines = 21},
  };
  // clang-format on
  for (const Case& c : cases) {
    test::Editor editor;
    editor.console.pageLines = c.pageLines;
    Fill(editor.state, c.lines, c.hidden);
    editor.state.command.currentDataset = c.dataset;
    editor.state.command.firstLine = c.firstLine;
    editor.state.command.lastLine = c.lastLine;
    editor.state.command.currentLine = c.currentLine;
    const LineSpan span = ResolveRange(editor.state, Row(c.code));
    EXPECT_EQ(span.first, c.first) << c.what;
    EXPECT_EQ(span.last, c.last) << c.what;
    EXPECT_EQ(editor.state.command.currentLine, c.currentAfter) << c.what;
    EXPECT_EQ(editor.console.output, "") << c.what;
  }
}

TEST(PageRange, OnlyLfAndLtPage) {
  test::Editor editor;
  Fill(editor.state, 5);
  editor.console.lines.push_back("");  // Enter at the halt prompt
  EXPECT_THROW(PageRange(editor.state, Row(kL).paging, 1), ProgramExit);
  EXPECT_NE(editor.console.output.find("Logic 6894"), std::string::npos);
}

TEST(MatchesText, LooksOnlyAtTheDisplayedColumnsOfTheCurrentDataset) {
  struct Case {
    const char* what;
    int windowColumn;
    std::string text;
    std::string text1;
    bool text1Empty;
    int dataset;
    bool expected;
  };
  const std::string blanks19(19, ' ');
  const std::string blanks88(88, ' ');
  const std::string blanks87(87, ' ');
  const std::vector<Case> cases = {
      {"found", 1, "the cat sat", "cat", false, 1, true},
      {"case-sensitive", 1, "the Cat sat", "cat", false, 1, false},
      {"other dataset", 1, "the cat sat", "cat", false, 0, false},
      {"only left of window column 20", 20, "cat" + blanks19, "cat", false, 1, false},
      {"at window column 20", 20, std::string(19, 'y') + "cat", "cat", false, 1, true},
      {"in the last shown column 89", 20, blanks88 + "x", "x", false, 1, true},
      {"from column 90 on", 20, blanks88 + " x", "x", false, 1, false},
      {"across the window's end", 20, blanks87 + "xyz", "xyz", false, 1, false},
      {"line shorter than the window column", 20, "cat", "cat", false, 1, false},
      {"no text selects every line", 1, "anything", "", false, 1, true},
      {"no text, other dataset", 1, "anything", "", false, 0, false},
      {"blank test: empty line", 1, "", "", true, 1, true},
      {"blank test: blanks, tab and CR", 1, "  \t \r ", "", true, 1, true},
      {"blank test: a character", 1, "   .", "", true, 1, false},
      {"blank test: whole line, not the window", 20, "x" + std::string(30, ' '), "", true, 1, false},
  };
  for (const Case& c : cases) {
    test::Editor editor;
    AddLines(editor.state, {c.text}, {c.dataset});
    editor.state.command.windowColumn = c.windowColumn;
    editor.state.command.text1 = c.text1;
    editor.state.command.text1Empty = c.text1Empty;
    EXPECT_EQ(MatchesText(editor.state, 1), c.expected) << c.what;
  }
}

TEST(MatchesMask, MatchesInTheWindowOfTheCurrentDataset) {
  test::Editor editor;
  AddLines(editor.state, {"id B34", "id b34", "B34" + std::string(20, ' '), "id B34"}, {1, 1, 1, 0});
  editor.state.command.text1 = "A12";
  editor.state.command.text2 = "ANN";
  editor.state.command.windowColumn = 4;
  EXPECT_TRUE(MatchesMask(editor.state, 1));
  EXPECT_FALSE(MatchesMask(editor.state, 2));
  EXPECT_FALSE(MatchesMask(editor.state, 3));  // left of the window column
  EXPECT_FALSE(MatchesMask(editor.state, 4));  // hidden
}

TEST(MarkWithContext, MarksContextLinesOfTheCurrentDatasetOnBothSides) {
  struct Case {
    int line, number2;
    std::vector<int> marked;
  };
  const std::vector<Case> cases = {
      {5, 0, {5}},           {5, 3, {5, 6, 8}},  // line 7 is hidden
      {5, -3, {2, 3, 4, 5}}, {9, 5, {9, 10}},    // cut at the last line
      {2, -5, {1, 2}},                           // cut at line 1
      {10, 32767, {10}},                         // no overflow past the end
      {1, -32767, {1}},      {7, 1, {8}},        // a hidden line itself is not marked
  };
  for (const Case& c : cases) {
    test::Editor editor;
    Fill(editor.state, 10, {7});
    editor.state.command.number2 = c.number2;
    MarkWithContext(editor.state, c.line);
    EXPECT_EQ(Marked(editor.state), c.marked) << "line " << c.line << " context " << c.number2;
  }
}

TEST(ExchangeMarkedLines, MovesMarkedLinesAndFollowsUnlessStaying) {
  {
    test::Editor editor;
    Fill(editor.state, 4);
    editor.state.lines.Line(2).listMark = true;
    editor.state.lines.Line(3).listMark = true;
    ExchangeMarkedLines(editor.state);
    EXPECT_EQ(test::Datasets(editor.state), (std::vector<int>{1, 0, 0, 1}));
    EXPECT_EQ(editor.state.command.currentDataset, 0);
    EXPECT_EQ(editor.console.output, " hidden dataset\n");
    EXPECT_EQ(Marked(editor.state), (std::vector<int>{2, 3}));  // the listing still shows them
    ExchangeMarkedLines(editor.state);
    EXPECT_EQ(editor.state.command.currentDataset, 1);
    EXPECT_EQ(editor.console.output, " hidden dataset\n primary dataset\n");
  }
  {
    test::Editor editor;
    Fill(editor.state, 4);
    editor.state.command.xStay = true;
    editor.state.lines.Line(4).listMark = true;
    ExchangeMarkedLines(editor.state);
    EXPECT_EQ(test::Datasets(editor.state), (std::vector<int>{1, 1, 1, 0}));
    EXPECT_EQ(editor.state.command.currentDataset, 1);
    EXPECT_EQ(editor.console.output, "");
  }
  {
    test::Editor editor;
    Fill(editor.state, 4);
    ExchangeMarkedLines(editor.state);  // nothing marked: nothing moves, no name
    EXPECT_EQ(editor.state.command.currentDataset, 1);
    EXPECT_EQ(editor.console.output, "");
  }
}

TEST(DatasetNames, NamesAndTheirLine) {
  test::Editor editor;
  ShowDatasetName(editor.state, true);
  ShowDatasetName(editor.state, false);
  EXPECT_EQ(editor.console.output, " primary dataset\n hidden dataset\n");
  EXPECT_STREQ(DatasetName(1), "primary");
  EXPECT_STREQ(DatasetName(0), "hidden");
}

}  // namespace
}  // namespace tarnwick
