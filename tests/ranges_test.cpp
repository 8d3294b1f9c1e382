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
    const char* what;
    int lines;
    std::set<int> hidden;
    int dataset;
    int code, firstLine, lastLine, currentLine;
    int first, last, currentAfter;
  };
  const std::set<int> none;
  const std::vector<Case> cases = {
      {"LF from the start", 100, none, 1, kLF, 0, 100, 1, 1, 27, 27},
      {"LF again shares one line", 100, none, 1, kLF, 0, 100, 27, 27, 53, 53},
      {"LF 90 stops at the end", 100, none, 1, kLF, 90, 90, 1, 90, 100, 100},
      {"LF at the last line", 100, none, 1, kLF, 0, 100, 100, 100, 100, 100},
      {"LF 5-10 replaces the typed end", 100, none, 1, kLF, 5, 10, 1, 5, 31, 31},
      {"LF walks over hidden lines", 100, {2, 3, 4, 5}, 1, kLF, 1, 1, 1, 1, 31, 31},
      {"LF in the hidden dataset", 100, {3, 50}, 0, kLF, 1, 1, 1, 1, 100, 100},
      {"LF from beyond the end", 100, none, 1, kLF, 0, 100, 500, 100, 100, 100},
      {"LT from the end", 100, none, 1, kLT, 0, 100, 1, 74, 100, 74},
      {"LT 30", 100, none, 1, kLT, 30, 30, 1, 4, 30, 4},
      {"LT 10 stops at line 1", 100, none, 1, kLT, 10, 10, 50, 1, 10, 1},
      {"LT walks over hidden lines", 100, {96, 97, 98, 99}, 1, kLT, 0, 100, 1, 70, 100, 70},
      {"LT on one line", 1, none, 1, kLT, 0, 1, 1, 1, 1, 1},
      {"L without range", 100, none, 1, kL, 0, 100, 7, 1, 100, 7},
      {"LA first beyond the end", 100, none, 1, kLA, 500, 600, 7, 100, 100, 7},
      {"LA last below first", 100, none, 1, kLA, 50, 3, 7, 50, 50, 7},
      {"LA first below 1", 100, none, 1, kLA, -4, 0, 7, 1, 1, 7},
      {"LF on an empty table", 0, none, 1, kLF, 0, 0, 9, 1, 0, 9},
      {"LT on an empty table", 0, none, 1, kLT, 0, 0, 9, 1, 0, 9},
      {"L on an empty table", 0, none, 1, kL, 0, 0, 9, 1, 0, 9},
  };
  for (const Case& c : cases) {
    MemoryConsole console;
    EditorState state(console);
    Fill(state, c.lines, c.hidden);
    state.command.currentDataset = c.dataset;
    state.command.code = c.code;
    state.command.firstLine = c.firstLine;
    state.command.lastLine = c.lastLine;
    state.command.currentLine = c.currentLine;
    const LineSpan span = ResolveRange(state, Row(c.code));
    EXPECT_EQ(span.first, c.first) << c.what;
    EXPECT_EQ(span.last, c.last) << c.what;
    EXPECT_EQ(state.command.currentLine, c.currentAfter) << c.what;
    EXPECT_EQ(console.output, "") << c.what;
  }
}

TEST(PageRange, OnlyLfAndLtPage) {
  MemoryConsole console;
  EditorState state(console);
  Fill(state, 5);
  console.lines.push_back("");  // Enter at the halt prompt
  EXPECT_THROW(PageRange(state, Row(kL).paging, 1), ProgramExit);
  EXPECT_NE(console.output.find("Logic 6894"), std::string::npos);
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
    MemoryConsole console;
    EditorState state(console);
    AddLines(state, {c.text}, {c.dataset});
    state.command.windowColumn = c.windowColumn;
    state.command.text1 = c.text1;
    state.command.text1Empty = c.text1Empty;
    EXPECT_EQ(MatchesText(state, 1), c.expected) << c.what;
  }
}

TEST(MatchesMask, MatchesInTheWindowOfTheCurrentDataset) {
  MemoryConsole console;
  EditorState state(console);
  AddLines(state, {"id B34", "id b34", "B34" + std::string(20, ' '), "id B34"}, {1, 1, 1, 0});
  state.command.text1 = "A12";
  state.command.text2 = "ANN";
  state.command.windowColumn = 4;
  EXPECT_TRUE(MatchesMask(state, 1));
  EXPECT_FALSE(MatchesMask(state, 2));
  EXPECT_FALSE(MatchesMask(state, 3));  // left of the window column
  EXPECT_FALSE(MatchesMask(state, 4));  // hidden
}

TEST(MarkWithContext, MarksContextLinesOfTheCurrentDatasetOnBothSides) {
  struct Case {
    int line, number2;
    std::vector<int> marked;
  };
  const std::vector<Case> cases = {
      {5, 0, {5}},
      {5, 3, {5, 6, 8}},            // line 7 is hidden
      {5, -3, {2, 3, 4, 5}},
      {9, 5, {9, 10}},              // cut at the last line
      {2, -5, {1, 2}},              // cut at line 1
      {10, 32767, {10}},            // no overflow past the end
      {1, -32767, {1}},
      {7, 1, {8}},                  // a hidden line itself is not marked
  };
  for (const Case& c : cases) {
    MemoryConsole console;
    EditorState state(console);
    Fill(state, 10, {7});
    state.command.number2 = c.number2;
    MarkWithContext(state, c.line);
    EXPECT_EQ(Marked(state), c.marked) << "line " << c.line << " context " << c.number2;
  }
}

TEST(ExchangeMarkedLines, MovesMarkedLinesAndFollowsUnlessStaying) {
  {
    MemoryConsole console;
    EditorState state(console);
    Fill(state, 4);
    state.lines.Line(2).listMark = true;
    state.lines.Line(3).listMark = true;
    ExchangeMarkedLines(state);
    EXPECT_EQ(test::Datasets(state), (std::vector<int>{1, 0, 0, 1}));
    EXPECT_EQ(state.command.currentDataset, 0);
    EXPECT_EQ(console.output, " hidden dataset\n");
    EXPECT_EQ(Marked(state), (std::vector<int>{2, 3}));  // the listing still shows them
    ExchangeMarkedLines(state);
    EXPECT_EQ(state.command.currentDataset, 1);
    EXPECT_EQ(console.output, " hidden dataset\n primary dataset\n");
  }
  {
    MemoryConsole console;
    EditorState state(console);
    Fill(state, 4);
    state.command.xStay = true;
    state.lines.Line(4).listMark = true;
    ExchangeMarkedLines(state);
    EXPECT_EQ(test::Datasets(state), (std::vector<int>{1, 1, 1, 0}));
    EXPECT_EQ(state.command.currentDataset, 1);
    EXPECT_EQ(console.output, "");
  }
  {
    MemoryConsole console;
    EditorState state(console);
    Fill(state, 4);
    ExchangeMarkedLines(state);  // nothing marked: nothing moves, no name
    EXPECT_EQ(state.command.currentDataset, 1);
    EXPECT_EQ(console.output, "");
  }
}

TEST(DatasetNames, NamesAndTheirLine) {
  MemoryConsole console;
  EditorState state(console);
  ShowDatasetName(state, true);
  ShowDatasetName(state, false);
  EXPECT_EQ(console.output, " primary dataset\n hidden dataset\n");
  EXPECT_STREQ(DatasetName(1), "primary");
  EXPECT_STREQ(DatasetName(0), "hidden");
}

}  // namespace
}  // namespace tarnwick
