// The listing line, the ruler, the list commands, the end-of-command listing
// and the kill key.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "state/command_codes.h"
#include "state/state.h"
#include "platform/memory_console.h"
#include "selection/listing.h"
#include "tests/test_support.h"

namespace tarnwick {
namespace {

using test::AddLines;
using test::Fill;
using test::Listed;
using test::Row;

using namespace code;  // command codes by name

// Six blanks stand over the line number and its separator. The last digit of a ruler number marks
// its own column, so the 0 of 10 is at text column 10.
const std::string kRulerAt1 = "      1...5...10...15...20...25...30...35...40...45...50...55...60...65...70\n";
// With the window at column 100 only the final 0 of 100 fits, and the ruler ends at column 160
// although the window could show nine more.
const std::string kRulerAt100 = "      0..105..110..115..120..125..130..135..140..145..150..155..160\n";

// The command as the parsers leave it: no range means firstLine 0 and
// lastLine lineCount.
void SetRange(EditorState& state, int first = 0, int last = -1) {
  // Fill the table first: the default range takes its end from the line count at this moment.
  state.command.firstLine = first;
  // On 40 lines, no arguments give 0 to 40, 10 alone gives 10 to 10, and 2 with 3 gives 2 to 3.
  state.command.lastLine = last < 0 ? (first == 0 ? state.LineCount() : first) : last;
}

// Expects the texts that test::Fill writes, "line " and the number. A first above last gives an
// empty string.
std::string ListedRange(int first, int last) {
  std::string out;
  for (int i = first; i <= last; ++i) out += Listed(i, "line " + std::to_string(i));
  return out;
}

bool AnyMarked(const EditorState& state) {
  for (int i = 1; i <= state.LineCount(); ++i)
    if (state.lines.Line(i).listMark) return true;
  return false;
}

// The line numbers of the listing lines in an output (the ruler excluded).
std::vector<int> ListedNumbers(const std::string& output) {
  // The output must end with a line end, because the step to the next line starts from the one
  // found.
  std::vector<int> numbers;
  std::size_t at = 0;
  while (at < output.size()) {
    const std::size_t end = output.find('\n', at);
    const std::string line = output.substr(at, end - at);
    // The ruler at column 1 is also 76 characters with a blank at position 5, so length alone does
    // not tell it apart. Numbers are right-aligned, so a listing line has a digit at position 4
    // where the ruler has a blank. The " hidden dataset" message fails on its length.
    if (line.size() == 76 && line[5] == ' ' && line.substr(0, 6) != "      ")
      numbers.push_back(std::stoi(line.substr(0, 5)));
    at = end + 1;
  }
  return numbers;
}

// Five places for the number, a blank and 70 text columns make the 76. From window column 100 the
// 160-character text leaves 61 characters, so 9 fills follow; from column 3, "x" and one tab sign
// leave 68. The expected strings with \xAC and \xBB are split because a following b or c would be
// read as another hex digit.
TEST(FormatListLine, SeventySixCharactersFromTheWindowColumn) {
  struct Case {
    const char* what = "";
    int code = 0, windowColumn = 1;
    char fill = '-';
    int number = 0;
    std::string text = "";
    std::string expected = "";
  };
  std::string columns;  // "1234567890" repeated to 160 characters
  // Column c holds the last digit of c, so a window that starts one column off gives a different
  // text.
  for (int c = 1; c <= 160; ++c) columns.push_back(static_cast<char>('0' + c % 10));
  // clang-format off
  const std::vector<Case> cases = {
      {.what = "hello at line 12", .code = kL, .number = 12, .text = "hello",
       .expected = "   12 hello" + std::string(65, '-')},
      {.what = "longer than the window", .code = kL, .number = 3, .text = columns,
       .expected = "    3 " + columns.substr(0, 70)},
      {.what = "window column 100", .code = kL, .windowColumn = 100, .number = 16380, .text = columns,
       .expected = "16380 " + columns.substr(99, 61) + std::string(9, '-')},
      {.what = "shorter than the window column", .code = kL, .windowColumn = 100, .fill = '*', .number = 7,
       .text = "short", .expected = "    7 " + std::string(70, '*')},
      {.what = "blank fill", .code = kL, .fill = ' ', .number = 1,
       .expected = "    1 " + std::string(70, ' ')},
      {.what = "LH shows tab and CR", .code = kLH, .number = 1, .text = "a\tb\rc",
       .expected = "    1 a\xAC" "b\xBB" "c" + std::string(65, '-')},
      {.what = "L keeps them raw", .code = kL, .number = 1, .text = "a\tb\rc",
       .expected = "    1 a\tb\rc" + std::string(65, '-')},
      {.what = "LH looks only at the window", .code = kLH, .windowColumn = 3, .number = 1,
       .text = "\t\tx\t", .expected = "    1 x\xAC" + std::string(68, '-')},
  };
  // clang-format on
  for (const Case& c : cases) {
    test::Editor editor;
    editor.state.command.windowColumn = c.windowColumn;
    editor.state.command.fillChar = c.fill;
    // The table row of the command decides whether tab and CR are shown as signs; the window
    // column and the fill come from the command state.
    const std::string line = FormatListLine(editor.state, c.number, c.text, Row(c.code).listing);
    EXPECT_EQ(line.size(), 76u) << c.what;
    EXPECT_EQ(line, c.expected) << c.what;
  }
}

TEST(ShowRuler, AlignedWithTheTextColumns) {
  test::Editor editor;
  ShowRuler(editor.state);
  editor.state.command.windowColumn = 100;
  ShowRuler(editor.state);
  editor.state.command.windowColumn = 159;
  ShowRuler(editor.state);
  // From column 159 just two columns are left, 159 and 160, and they show the last two digits of
  // 160.
  EXPECT_EQ(editor.console.output, kRulerAt1 + kRulerAt100 + "      60\n");
}

TEST(ListLines, ListsSelectionWithContextThenTheRuler) {
  test::Editor editor;
  AddLines(editor.state, {"one", "two ab", "three", "four", "five ab", "six", "seven", "eight"},
           {1, 1, 1, 0, 1, 1, 1, 1});
  SetRange(editor.state);
  editor.state.command.text1 = "ab";
  editor.state.command.number2 = -1;
  ListLines(editor.state, Row(kL));
  EXPECT_EQ(editor.console.output, Listed(1, "one") + Listed(2, "two ab") + Listed(5, "five ab") + kRulerAt1);
  EXPECT_FALSE(AnyMarked(editor.state));

  // The console appends to its output, so it is emptied before the next listing is compared.
  editor.console.output.clear();
  SetRange(editor.state);
  editor.state.command.text1 = "nothing";
  ListLines(editor.state, Row(kL));
  EXPECT_EQ(editor.console.output, kRulerAt1);
}

TEST(ListLines, PagesForwardAndBackward) {
  test::Editor editor;
  Fill(editor.state, 40, {3});
  SetRange(editor.state);
  ListLines(editor.state, Row(kLF));
  EXPECT_EQ(editor.console.output, ListedRange(1, 2) + ListedRange(4, 28) + kRulerAt1);
  EXPECT_EQ(editor.state.command.currentLine, 28);

  editor.console.output.clear();
  SetRange(editor.state);
  ListLines(editor.state, Row(kLF));
  // The next page starts at the current line, so 28 is shown again, and it stops at the last line
  // with 13 lines listed.
  EXPECT_EQ(editor.console.output, ListedRange(28, 40) + kRulerAt1);
  EXPECT_EQ(editor.state.command.currentLine, 40);

  editor.console.output.clear();
  SetRange(editor.state, 10);
  ListLines(editor.state, Row(kLT));
  EXPECT_EQ(editor.console.output, ListedRange(1, 2) + ListedRange(4, 10) + kRulerAt1);
  EXPECT_EQ(editor.state.command.currentLine, 1);
}

TEST(ListLines, PagesSafelyBeyondTheEndAndOnAnEmptyTable) {
  test::Editor editor;
  Fill(editor.state, 5);
  editor.state.command.currentLine = 300;  // left behind by deletions or a reload
  SetRange(editor.state);
  ListLines(editor.state, Row(kLF));
  EXPECT_EQ(editor.console.output, ListedRange(5, 5) + kRulerAt1);
  EXPECT_EQ(editor.state.command.currentLine, 5);

  test::Editor empty;
  empty.state.command.currentLine = 300;
  for (int code : {kLF, kLT, kL}) {
    SetRange(empty.state);
    ListLines(empty.state, Row(code));
  }
  // One ruler for each of the three commands, and no line access on the empty table.
  EXPECT_EQ(empty.console.output, kRulerAt1 + kRulerAt1 + kRulerAt1);
}

TEST(ListLines, ExchangeListsUnlessEchoIsOff) {
  {
    test::Editor editor;
    Fill(editor.state, 4);
    SetRange(editor.state, 2, 3);
    ListLines(editor.state, Row(kLX));
    EXPECT_EQ(editor.console.output, " hidden dataset\n" + ListedRange(2, 3) + kRulerAt1);
    EXPECT_EQ(test::Datasets(editor.state), (std::vector<int>{1, 0, 0, 1}));
    EXPECT_EQ(editor.state.command.currentDataset, 0);
  }
  {
    test::Editor editor;
    Fill(editor.state, 4);
    editor.state.command.echo = false;
    SetRange(editor.state, 2, 3);
    ListLines(editor.state, Row(kLX));
    // With echo off the lines are left out, but the message and the ruler are still written and
    // the datasets still change.
    EXPECT_EQ(editor.console.output, " hidden dataset\n" + kRulerAt1);
    EXPECT_EQ(test::Datasets(editor.state), (std::vector<int>{1, 0, 0, 1}));
    // Marks must be gone even though nothing was listed, or a later listing would show these
    // lines.
    EXPECT_FALSE(AnyMarked(editor.state));
  }
  {
    // LPX and LSX list whatever the echo setting.
    test::Editor editor;
    // The mask NN fits two digits in a row, so 12 and 34 are found and "b" is not.
    AddLines(editor.state, {"a 12", "b", "c 34"});
    editor.state.command.echo = false;
    SetRange(editor.state);
    editor.state.command.text1 = "00";
    editor.state.command.text2 = "NN";
    ListMaskMatches(editor.state, Row(kLPX));
    EXPECT_EQ(editor.console.output, " hidden dataset\n" + Listed(1, "a 12") + Listed(3, "c 34") + kRulerAt1);
  }
}

TEST(ListMaskMatches, SelectsByPatternWithContext) {
  test::Editor editor;
  AddLines(editor.state, {"no", "id B34", "after", "id b34"});
  SetRange(editor.state);
  editor.state.command.text1 = "A12";
  editor.state.command.text2 = "ANN";
  editor.state.command.number2 = 1;
  ListMaskMatches(editor.state, Row(kLP));
  EXPECT_EQ(editor.console.output, Listed(2, "id B34") + Listed(3, "after") + kRulerAt1);
}

TEST(ListMarkedLines, KillKeyStopsTheWritingButClearsEveryMark) {
  struct Case {
    int key;
    int linesWritten;
  };
  for (const Case& c : {Case{'K', 1}, Case{'k', 1}, Case{'x', 5}}) {
    test::Editor editor;
    Fill(editor.state, 5);
    for (int i = 1; i <= 5; ++i) editor.state.lines.Line(i).listMark = true;
    editor.console.keys.push_back(c.key);
    ListMarkedLines(editor.state);
    EXPECT_EQ(editor.console.output, ListedRange(1, c.linesWritten) + kRulerAt1) << "key " << c.key;
    EXPECT_FALSE(AnyMarked(editor.state));
    EXPECT_TRUE(editor.console.keys.empty());
  }
}

// A listing goes to the console in blocks: a long one reads as its lines
// one after another, each whole, the rows counted a line each; one stopped
// by the kill key ends with the line after which the key was taken.
TEST(ListMarkedLines, LongListingsComeWholeInBlocks) {
  for (const bool stopped : {false, true}) {
    test::Editor editor;
    Fill(editor.state, 3000);
    for (int i = 1; i <= 3000; ++i) editor.state.lines.Line(i).listMark = true;
    // A key is taken after each line: K after the 500th, well into a block.
    if (stopped) {
      editor.console.keys.assign(499, 'x');
      editor.console.keys.push_back('K');
    }
    const int rowBefore = editor.console.row;
    ListMarkedLines(editor.state);
    const int written = stopped ? 500 : 3000;
    EXPECT_EQ(editor.console.output, ListedRange(1, written) + kRulerAt1);
    // Compared with the row before the listing; the extra one is the ruler.
    EXPECT_EQ(editor.console.row, rowBefore + written + 1);
    EXPECT_FALSE(AnyMarked(editor.state));
  }
}

TEST(ListLines, LhWritesGlyphsOnAUtf8Console) {
  test::Utf8Editor editor;
  AddLines(editor.state, {"a\tb\r"});
  SetRange(editor.state);
  ListLines(editor.state, Row(kLH));
  // Each sign is two bytes in UTF-8 but fills one cell: a, the tab sign, b and the CR sign take 4
  // of the 70 cells, leaving 66.
  EXPECT_EQ(editor.console.output,
            "    1 a\xC2\xAC"
            "b\xC2\xBB" +
                std::string(66, '-') + "\n" + kRulerAt1);

  editor.console.output.clear();
  SetRange(editor.state);
  ListLines(editor.state, Row(kL));
  // The raw tab also takes one cell here: six cells of number and blank plus the a put it at cell
  // 7, counted from 0, and the next stop is 8. The CR counts as one, so 66 fills remain.
  EXPECT_EQ(editor.console.output, "    1 a\tb\r" + std::string(66, '-') + "\n" + kRulerAt1);
}

// The fill ends a listed line under the ruler's last cell: 70 cells less
// those its shown characters take (wide ones two, an accent none, a tab up
// to its stop, a sign of LH one); the same 70 characters are shown.
TEST(FormatListLine, FilledToTheRulersLastCell) {
  test::Utf8Locale locale;
  if (!locale.ok()) GTEST_SKIP() << "no C.UTF-8 locale";
  struct Case {
    const char* what;
    Charset charset;
    int code;
    std::string text, shown;  // the line, and what the listing shows of it
    std::size_t fills;
    int windowColumn = 1;
    std::string fill = "-";
  };
  std::string wide70, wide35;
  // Makes 71 characters, one more than the window shows. The 70 shown are 210 bytes at three bytes
  // each and take 140 cells, so the fill count must stop at zero.
  for (int k = 0; k < 71; ++k) wide70 += "中";
  for (int k = 0; k < 35; ++k) wide35 += "中";
  const std::string tabs = "echo\t\t7/tcp";  // the tabs from cells 10 and 16 to 24
  // Worked counts: six wide characters, a blank and two digits take 15 cells, leaving 55. The raw
  // tabs end at cell 24 and "7/tcp" at 29, so 47 remain up to 76. After "abc" 67 cells are left,
  // which hold 33 wide fills, and the odd cell stays empty.
  const std::vector<Case> cases = {
      {"six wide characters", Charset::kUtf8, kL, "中文字符测试 88", "中文字符测试 88", 55},
      {"an emoji", Charset::kUtf8, kL, "Emoji 😀 here 5", "Emoji 😀 here 5", 55},
      {"a combining accent", Charset::kUtf8, kL, "e\u0301x", "e\u0301x", 68},
      {"tabs to their stops", Charset::kUtf8, kL, tabs, tabs, 47},
      {"tabs as signs in LH", Charset::kUtf8, kLH, tabs, "echo¬¬7/tcp", 59},
      {"from window column 3", Charset::kUtf8, kL, "中文字符测试 88", "字符测试 88", 59, 3},
      {"35 wide characters fill the window", Charset::kUtf8, kL, wide35, wide35, 0},
      {"70 of 71 wide characters shown", Charset::kUtf8, kL, wide70, wide70.substr(0, 210), 0},
      {"a wide fill character as often as it fits", Charset::kUtf8, kL, "abc", "abc", 33, 1, "中"},
      {"in bytes each byte one cell", Charset::kBytes, kL, "中文", "中文", 64},
      {"in bytes tabs to their stops", Charset::kBytes, kL, tabs, tabs, 47},
  };
  for (const Case& c : cases) {
    test::Utf8Console utf8;
    MemoryConsole bytes;
    // The state keeps to the charset of the console it is built on. The cast gives both arms of
    // the choice the type Console.
    EditorState state(c.charset == Charset::kUtf8 ? static_cast<Console&>(utf8) : bytes);
    state.command.windowColumn = c.windowColumn;
    LineText fill;
    AssignDecoded(fill, c.fill, c.charset);
    // Decoding first makes a fill of several bytes one character; At counts from 1.
    state.command.fillChar = fill.At(1);
    LineText text;
    AssignDecoded(text, c.text, c.charset);
    std::string expected = "    1 " + c.shown;
    // The count is in fill characters, not bytes or cells.
    for (std::size_t k = 0; k < c.fills; ++k) expected += c.fill;
    EXPECT_EQ(FormatListLine(state, 1, text.View(), Row(c.code).listing), expected) << c.what;
  }
}

TEST(ListSample, DrawsDistinctLinesOfTheCurrentDatasetInTableOrder) {
  {
    // All ten of ten: 9999 draws find every line.
    test::Editor editor;
    Fill(editor.state, 10);
    SetRange(editor.state);
    ListSample(editor.state, Row(kLS));
    EXPECT_EQ(editor.console.output, ListedRange(1, 10) + kRulerAt1);
  }
  {
    test::Editor editor;
    Fill(editor.state, 10);
    SetRange(editor.state);
    editor.state.command.number3 = 5;
    ListSample(editor.state, Row(kLS));
    // Which five lines are drawn is left to chance, so the test checks their count and order
    // instead of an exact output.
    const std::vector<int> numbers = ListedNumbers(editor.console.output);
    ASSERT_EQ(numbers.size(), 5u);
    // Strictly rising numbers prove both that no line was drawn twice and that table order is
    // kept.
    for (std::size_t k = 1; k < numbers.size(); ++k) EXPECT_LT(numbers[k - 1], numbers[k]);
    EXPECT_FALSE(AnyMarked(editor.state));
  }
  {
    // Only lines of the current dataset; fewer than wanted when it is small.
    test::Editor editor;
    // The even lines go to dataset 0, which is then made the current one, so they are the only
    // lines that may be drawn.
    Fill(editor.state, 10, {2, 4, 6, 8, 10});
    editor.state.command.currentDataset = 0;
    SetRange(editor.state);
    ListSample(editor.state, Row(kLS));
    EXPECT_EQ(ListedNumbers(editor.console.output), (std::vector<int>{2, 4, 6, 8, 10}));
  }
  {
    test::Editor editor;
    Fill(editor.state, 3);
    SetRange(editor.state);
    // Asking for as many lines as there are makes the result certain: all three are drawn, listed
    // and moved to dataset 0.
    editor.state.command.number3 = 3;
    ListSample(editor.state, Row(kLSX));
    EXPECT_EQ(editor.console.output, " hidden dataset\n" + ListedRange(1, 3) + kRulerAt1);
    EXPECT_EQ(test::Datasets(editor.state), (std::vector<int>{0, 0, 0}));
  }
  {
    test::Editor editor;
    SetRange(editor.state);
    ListSample(editor.state, Row(kLSX));
    // With nothing drawn from an empty table, the exchange message is left out and the ruler
    // stands alone.
    EXPECT_EQ(editor.console.output, kRulerAt1);
  }
}

TEST(ClearListMarks, ClearsEveryMark) {
  test::Editor editor;
  Fill(editor.state, 3);
  // The first and the last line are marked, so a loop that misses either end of the table fails.
  editor.state.lines.Line(1).listMark = editor.state.lines.Line(3).listMark = true;
  ClearListMarks(editor.state);
  EXPECT_FALSE(AnyMarked(editor.state));
  EXPECT_EQ(editor.console.output, "");
}

}  // namespace
}  // namespace tarnwick
