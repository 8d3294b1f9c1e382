// O, II, A, C, MT and ML, driven with a filled-in command record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "state/command_codes.h"
#include "state/state.h"
#include "operations/columns.h"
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

// A text argument as the parsers leave it: typed so that it begins at
// absolute column b (relative column b - W + 1), or behind a column number.
struct Typed {
  // The column the listing starts at, the W of the formula above. It is 1 or more, and a text
  // typed at the left edge of the listing has b equal to it.
  int window = 1;
  int b = 1;
  bool columnNumber = false;  // b was written in front of the texts
  std::string text1;
  std::string text2;
  // Tells a second text that was typed but empty from none at all. O with three blanks and an
  // empty second text deletes three columns; without the second text it would overwrite them with
  // blanks.
  bool text2Typed = false;
};

// Keeps the case tables short. An empty second text counts only when the last argument is true, so
// a case that deletes columns must pass it explicitly.
Typed At(int window, int b, bool columnNumber, const std::string& text1, const std::string& text2 = "",
         bool text2Typed = false) {
  return Typed{window, b, columnNumber, text1, text2, text2Typed};
}

// Stands in for the parsers and must run after the lines are added, because the range ends at the
// current line count. It doesn't set the first line, echo or the third number; a test that needs
// other values sets them afterwards.
void Fill(EditorState& state, const Typed& t) {
  CommandRecord& command = state.command;
  command.lastLine = state.LineCount();
  command.windowColumn = t.window;
  command.text1 = t.text1;
  // Turns the absolute column into a relative one: window 11 and b 13 give 3, so "ab" covers 3 to
  // 4. Behind a column number the result can be negative, as window 11 and b 3 give -7. An empty
  // text ends one before its start.
  command.text1Start = t.b - t.window + 1;
  command.text1End = command.text1Start + static_cast<int>(t.text1.size()) - 1;
  // Zero means that no column number was written, which works because columns count from 1.
  command.number1 = t.columnNumber ? t.b : 0;
  command.text1Empty = t.text1.empty();
  if (t.text2Typed) {
    command.text2 = t.text2;
    // One column is left for the separator between the texts. With "aaa" in columns 2 to 4, the
    // separator stands in 5 and the second text starts in 6.
    command.text2Start = command.text1End + 2;
    command.text2End = command.text2Start + static_cast<int>(t.text2.size()) - 1;
  }
}

// Shared by the tests that go through RunCases. Tests that need other fields declare a local
// struct, which may hide this one. The rows are filled by position, so the order of the fields
// matters.
struct Case {
  const char* name;
  int code;
  Typed typed;
  std::string line, expected;
};

// Fits only operations that succeed, change the line and list it, since it expects all three for
// every case. Rejected input needs a test of its own. Each case has one line and a new editor, so
// no text, flag or output carries over.
void RunCases(const std::vector<Case>& cases, Operation operation) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::Editor editor;
    AddLines(editor.state, {c.line});
    Fill(editor.state, c.typed);
    EXPECT_TRUE(operation(editor.state, Row(c.code)));
    EXPECT_EQ(Texts(editor.state), std::vector<std::string>{c.expected});
    EXPECT_TRUE(editor.state.command.modified);
    // The expected listing is built from the changed text and starts at the window column, so a
    // line listed before the change would fail here.
    EXPECT_EQ(editor.console.output, ListedAt(1, c.typed.window, c.expected) + RulerAt(c.typed.window));
  }
}

TEST(OverlayText, OAndII) {
  // Each character is the last digit of its own column, so a result shows which columns survived:
  // 1234abc890 has lost 5 to 7.
  const std::string digits = "1234567890";
  const std::string x160(160, 'x');
  const std::vector<Case> cases = {
      {"O overwrites the columns of the text", kO, At(1, 5, false, "abc"), digits, "1234abc890"},
      {"O pads a short line up to b - 1", kO, At(1, 8, false, "xyz"), "abc", "abc    xyz"},
      {"O /abc/xy/ shifts the rest left", kO, At(1, 4, false, "abc", "xy", true), "...def...", "...xy..."},
      {"O /   // deletes three columns", kO, At(1, 5, false, "   ", "", true), digits, "1234890"},
      {"O typed under a window from column 11", kO, At(11, 13, false, "ab"), digits + digits, digits + "12ab567890"},
      {"O behind a column number", kO, At(11, 3, true, "ab"), digits, "12ab567890"},
      {"O near column 160 is cut", kO, At(1, 158, false, "abcde"), x160, std::string(157, 'x') + "abc"},
      {"II drops what follows the text", kII, At(1, 3, false, "abc"), digits, "12abc"},
      {"II with window 11 moves the line right", kII, At(11, 11, false, "XY"), digits + "abcdefghij",
       Blanks(10) + digits + "XY"},
      {"II /a/b/ writes the second text", kII, At(1, 2, false, "aaa", "b", true), digits, "1b56"},
      {"II 1/abc// with window 5 writes the empty second text", kII, At(5, 1, true, "abc", "", true), digits,
       Blanks(4) + "456"},
      {"line number and text, window 1", kII, At(1, 1, true, "hello"), "old text here", "hello"},
      {"line number and text, window 11", kII, At(11, 1, true, "hello"), "old text here", Blanks(10) + "hello"},
      {"line number alone, window 1", kII, At(1, 1, true, ""), "old", ""},
      {"line number alone, window 11", kII, At(11, 1, true, ""), "old", Blanks(10)},
  };
  // Where II has a second text, the expected line is what O would give, cut at the last column of
  // the first text. For "aaa" at column 2 and "b", O would give 1b567890; the first text ends in
  // column 4, which leaves 1b56. A window beyond column 1 then puts W - 1 blanks in front, four
  // for window 5.
  RunCases(cases, OverlayText);
}

TEST(OverlayText, TextLeftOfColumnOneIsRejected) {
  test::Editor editor;
  AddLines(editor.state, {"abc"});
  // Window 1 and b 0 put the text one column left of the line. The operation must refuse before
  // touching the line, so both the text and the modified flag are checked.
  Fill(editor.state, At(1, 0, false, "x"));
  EXPECT_FALSE(OverlayText(editor.state, Row(kII)));
  EXPECT_EQ(Texts(editor.state), std::vector<std::string>{"abc"});
  EXPECT_FALSE(editor.state.command.modified);
}

TEST(TakeOverlayLine, TheNumberBecomesTheRange) {
  // With three lines, 0 and 4 lie just outside the valid numbers, and 1 and 3 are the first and
  // last inside.
  const std::vector<std::pair<int, bool>> cases = {{0, false}, {1, true}, {3, true}, {4, false}};
  for (const auto& [number, accepted] : cases) {
    SCOPED_TRACE(number);
    test::Editor editor;
    AddLines(editor.state, {"a", "b", "c"});
    // The old range 1 to 2 differs from both accepted results, so a number that isn't taken over
    // shows up.
    editor.state.command.firstLine = 1;
    editor.state.command.lastLine = 2;
    editor.state.command.number3 = number;
    ASSERT_EQ(TakeOverlayLine(editor.state, Row(kII)), accepted);
    // After a refusal only the return value is checked; nothing is expected of the range.
    if (!accepted) continue;
    EXPECT_EQ(editor.state.command.firstLine, number);
    EXPECT_EQ(editor.state.command.lastLine, number);
    // The number is used up once it has become the range, so it must read 0 afterwards.
    EXPECT_EQ(editor.state.command.number3, 0);
  }
}

TEST(AlignText, TheContentStartsAtTheAsterisk) {
  const std::vector<Case> cases = {
      {"A /*     / left-justifies", kA, At(1, 1, false, "*     "), "  ab  xyz", "ab    xyz"},
      {"A /   *  / starts in the fourth column", kA, At(1, 1, false, "   *  "), "ab    xyz", "   ab xyz"},
      {"A cuts what does not fit", kA, At(1, 1, false, "   * "), "abcd z", "   abz"},
      // The tab, at screen cell 9, takes relative cells 4 to 10; aligned to
      // the field's first cell (screen cell 7) it takes one, and the blanks
      // after it keep y in its cell.
      {"A keeps tabs inside the field", kA, At(1, 2, false, "*" + Blanks(13)), "x  \tab   y",
       "x\tab" + Blanks(11) + "y"},
      // Moved two cells right, to screen cell 9, the tab would take seven
      // cells where the field has three left: it no longer fits, and what
      // follows it goes with it.
      {"A cuts a tab that no longer fits", kA, At(1, 2, false, "  *  "), "x\tab  y", "x     y"},
      {"A on a line ending before b appends the field", kA, At(1, 6, false, "*  "), "abc", "abc   "},
      {"A typed under a window from column 11", kA, At(11, 12, false, " *"), "1234567890 q", "1234567890  q"},
  };
  // The typed text marks the field, and its asterisk the place where the first nonblank goes. For
  // a field of five columns over "abcd z" with the asterisk fourth, three blanks and "ab" fill the
  // field, "cd" is dropped and z keeps its column.
  RunCases(cases, AlignText);
}

// Only the typed text counts here, so the editor needs no lines. The asterisk may stand anywhere
// in it, with blanks around it or alone.
TEST(CheckAlignAsterisk, NeedsAnAsterisk) {
  const std::vector<std::pair<std::string, bool>> cases = {{"*", true}, {"  * ", true}, {"abc", false}, {"", false}};
  for (const auto& [text1, accepted] : cases) {
    test::Editor editor;
    editor.state.command.text1 = text1;
    EXPECT_EQ(CheckAlignAsterisk(editor.state, Row(kA)), accepted) << text1;
  }
}

TEST(CopyColumns, InsertsACopyBeforeColumnC) {
  struct CopyCase {
    const char* name;
    int a, b, c;
    std::string line, expected;
  };
  const std::vector<CopyCase> cases = {
      {"a short line is padded to c - 1", 1, 5, 20, "abcdefghij", "abcdefghij" + Blanks(9) + "abcde"},
      {"the rest of the line shifts right", 3, 4, 2, "abcdef", "acdbcdef"},
      {"columns past the end copy nothing", 8, 12, 3, "abcdef", "abcdef"},
      {"a range that ends past the end copies what is there", 5, 9, 1, "abcdef", "efabcdef"},
      {"a reversed range copies nothing", 5, 3, 1, "abcdef", "abcdef"},
      {"the copy is cut at 160", 1, 5, 1, std::string(158, 'z'), "zzzzz" + std::string(155, 'z')},
  };
  for (const CopyCase& c : cases) {
    SCOPED_TRACE(c.name);
    test::Editor editor;
    AddLines(editor.state, {c.line});
    editor.state.command.lastLine = 1;
    // The columns a to b are the source and c is the insertion point. The source is read from the
    // line as it was: copying 3 to 4 of "abcdef" before column 2 gives a, cd, bcdef.
    editor.state.command.text1Start = c.a;
    editor.state.command.text1End = c.b;
    editor.state.command.text2Start = c.c;
    CopyColumns(editor.state, Row(kC));
    EXPECT_EQ(Texts(editor.state), std::vector<std::string>{c.expected});
    // Expected for every case, even for a reversed range or one past the end, where the text stays
    // the same.
    EXPECT_TRUE(editor.state.command.modified);
  }
}

TEST(RearrangeText, DigitTemplates) {
  const std::vector<Case> cases = {
      {"22/11/33 without separators", kMT, At(1, 1, false, "22/11/33"), "31/12/99", "123199"},
      {"22 11 33 with separators", kMT, At(1, 1, false, "22 11 33"), "31/12/99", "12 31 99"},
      {"45/12/78: the same six digits", kMT, At(1, 1, false, "45/12/78"), "31/12/99", "123199"},
      {"45 12 78: a blank after every digit", kMT, At(1, 1, false, "45 12 78"), "31 12 99", "1 2 3 1 9 9"},
      {"no 1: the field disappears", kMT, At(1, 1, false, "22 33"), "ab cd xyz", " xyz"},
      {"the rest of the line shifts", kMT, At(1, 3, false, "22/11/33"), "xx31/12/99yy", "xx123199yy"},
      {"template positions past the end give nothing", kMT, At(1, 1, false, "22/11/33"), "31/1", "131"},
      {"typed under a window from column 11", kMT, At(11, 13, false, "21"), "1234567890abcd", "1234567890abdc"},
  };
  // Digits are taken in rising order, and each fetches the characters under its places in the
  // template. With 22/11/33 over 31/12/99, the 1s fetch 12, the 2s 31 and the 3s 99, giving
  // 123199. Blanks in the template instead of slashes put a blank between the groups. In 45 12 78
  // each digit is its own group, hence 1 2 3 1 9 9.
  RunCases(cases, RearrangeText);
}

// O, II, A and MT typed under a listed line in a UTF-8 locale: the text
// goes onto the characters the listing shows in the cells it was typed in
// (relative cells first..last), a wide character under either of its cells,
// an accent with its letter, a tab under any cell of its expansion.
TEST(ColumnOperations, TypedUnderWideCharactersAccentsAndTabs) {
  test::Utf8Locale locale;
  // Character widths depend on the locale, so without it the expected cells would not hold and the
  // test is skipped.
  if (!locale.ok()) GTEST_SKIP() << "no C.UTF-8 locale";
  struct Case {
    const char* name;
    int code;
    std::string line;
    int first, last;
    std::string text1, expected;
  };
  const std::string cjk = "中文字符测试 88";  // cells 1-12, a blank, 8 in 14 and 15
  const std::string tabs = "echo\t\t7/tcp";   // tabs in cells 5-10 and 11-18
  const std::vector<Case> cases = {
      {"O /XX/ under 88 behind six wide characters", kO, cjk, 14, 15, "XX", "中文字符测试 XX"},
      {"O /XX/ over a wide character replaces it", kO, cjk, 1, 2, "XX", "XX文字符测试 88"},
      {"O /X/ under its first cell", kO, cjk, 1, 1, "X", "X文字符测试 88"},
      {"O /X/ under its second cell", kO, cjk, 2, 2, "X", "X文字符测试 88"},
      {"O /X/ under halves of two", kO, cjk, 2, 3, "X", "X字符测试 88"},
      {"O /中/ over two one-cell letters", kO, "abcd", 1, 2, "中", "中cd"},
      {"O beyond the end pads a cell a column", kO, "中", 5, 5, "x", "中  x"},
      {"O /HERE/ under here behind an emoji", kO, "Emoji 😀 here 5", 10, 13, "HERE", "Emoji 😀 HERE 5"},
      {"O /X/ over a letter and its accent", kO, "e\u0301 accent", 1, 1, "X", "X accent"},
      {"O /8/ in screen cell 24, behind two tabs", kO, tabs, 19, 19, "8", "echo\t\t8/tcp"},
      {"O /X/ inside a tab's cells", kO, tabs, 7, 7, "X", "echoX\t7/tcp"},
      {"II /XX/ over a wide character", kII, cjk, 1, 2, "XX", "XX"},
      {"II /X/ under its second cell", kII, cjk, 2, 2, "X", "X"},
      {"A /*     / keeps the field's six cells", kA, "  中文 z", 1, 6, "*     ", "中文   z"},
      {"A /  *   / from the field's third cell", kA, "中文    z", 1, 6, "  *   ", "  中文  z"},
      {"A /   *  / cuts a wide character that does not fit", kA, "中文    z", 1, 6, "   *  ", "   中   z"},
      {"MT /221133/ over three wide characters", kMT, "中文字", 1, 6, "221133", "文中字"},
      {"MT /21/ takes an accent with its letter", kMT, "e\u0301x", 1, 2, "21", "xe\u0301"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::Utf8Editor editor;
    AddLines(editor.state, {""});
    // Decoding makes a wide character one character of two cells. Handled as bytes, it would be
    // three characters and the columns would not match the listing.
    AssignDecoded(editor.state.lines.Line(1).text, c.line, Charset::kUtf8);
    CommandRecord& command = editor.state.command;
    command.lastLine = 1;
    AssignDecoded(command.text1, c.text1, Charset::kUtf8);
    // The cells come from the case and not from the length of the text, as Fill would do: 中 is
    // typed over cells 1 to 2 but has three bytes in UTF-8.
    command.text1Start = c.first;
    command.text1End = c.last;
    // Any code other than A and MT runs as an overlay, so a case for a further operation needs its
    // own branch here.
    const Operation operation = c.code == kA ? AlignText : c.code == kMT ? RearrangeText : OverlayText;
    EXPECT_TRUE(operation(editor.state, Row(c.code)));
    // Wide characters are never split. With the asterisk in the fourth of six cells, 中 takes cells
    // 4 and 5, 文 would need 6 and 7 and is dropped, and a blank fills cell 6, so z stays where it
    // was.
    EXPECT_EQ(Texts(editor.state), std::vector<std::string>{c.expected});
  }
}

TEST(ColumnOperations, HiddenLinesAndEchoOff) {
  test::Editor editor;
  // The 0 hides the middle line, which lies inside the range and must come out unchanged.
  AddLines(editor.state, {"aaaa", "bbbb", "cccc"}, {1, 0, 1});
  Fill(editor.state, At(1, 2, false, "X"));
  editor.state.command.echo = false;
  OverlayText(editor.state, Row(kO));
  EXPECT_EQ(Texts(editor.state), (std::vector<std::string>{"aXaa", "bbbb", "cXcc"}));
  EXPECT_EQ(editor.console.output, "");
  EXPECT_TRUE(editor.state.command.modified);
  for (int i = 1; i <= 3; ++i) EXPECT_FALSE(editor.state.lines.Line(i).listMark) << i;
}

TEST(MakeLines, SourceFilterAndListing) {
  struct Case {
    const char* name = "";
    std::vector<std::string> texts = {};
    std::vector<int> datasets = {};
    int first = 0, last = 0, source = 0;
    std::string text1 = "";
    bool text1Empty = false, echo = false;
    std::vector<std::string> expected = {};
    std::vector<int> listed = {};
  };
  // The lines offer a source, two lines with x, one without, and a blank one for the filter that
  // picks blank lines.
  const std::vector<std::string> five = {"src", "x1", "y2", "x3", ""};
  // clang-format off
  const std::vector<Case> cases = {
      {.name = "ML 2-4 1", .texts = five, .first = 2, .last = 4, .source = 1, .echo = true,
       .expected = {"src", "src", "src", "src", ""}, .listed = {2, 3, 4}},
      {.name = "ML 2-5 /x/ 1 only lines showing x", .texts = five, .first = 2, .last = 5, .source = 1, .text1 = "x",
       .echo = true, .expected = {"src", "src", "y2", "src", ""}, .listed = {2, 4}},
      {.name = "ML 1-* // 5 gives blank lines the blank source", .texts = five, .first = 1, .last = 5, .source = 5,
       .text1Empty = true, .echo = true, .expected = five, .listed = {5}},
      {.name = "ML 1-* // 1: the source is not blank", .texts = five, .first = 1, .last = 5, .source = 1,
       .text1Empty = true, .echo = true, .expected = five},
      {.name = "ML with a hidden source does nothing", .texts = five, .datasets = {0, 1, 1, 1, 1}, .first = 2,
       .last = 4, .source = 1, .echo = true, .expected = five},
      {.name = "ML leaves hidden lines alone, echo off", .texts = five, .datasets = {1, 0, 1, 1, 1}, .first = 2,
       .last = 4, .source = 1, .expected = {"src", "x1", "src", "src", ""}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::Editor editor;
    AddLines(editor.state, c.texts, c.datasets);
    CommandRecord& command = editor.state.command;
    command.firstLine = c.first;
    command.lastLine = c.last;
    command.number3 = c.source;
    command.text1 = c.text1;
    // This flag, not an empty text, selects blank lines. The first case leaves the text empty
    // without the flag, and all lines of its range are overwritten.
    command.text1Empty = c.text1Empty;
    command.echo = c.echo;
    MakeLines(editor.state, Row(kML));
    EXPECT_EQ(Texts(editor.state), c.expected);
    std::string listing;
    for (int p : c.listed) listing += Listed(p, c.expected[static_cast<std::size_t>(p - 1)]);
    // Comparing texts alone is not enough. A blank source copied onto a blank line changes no text
    // but still counts as a change and is listed, while with echo off texts change and the list is
    // empty.
    const bool changed = c.expected != c.texts || !c.listed.empty();
    // The ruler appears only when something was changed and echo is on; a command that did nothing
    // prints nothing at all.
    EXPECT_EQ(editor.console.output, changed && c.echo ? listing + kRuler : "");
    EXPECT_EQ(command.modified, changed);
    // No mark may remain after the command, whether the lines were listed or not.
    for (int i = 1; i <= editor.state.LineCount(); ++i) EXPECT_FALSE(editor.state.lines.Line(i).listMark) << i;
  }
}

}  // namespace
}  // namespace tarnwick
