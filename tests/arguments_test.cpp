// The argument grammar: line ranges, the column number in front of the
// texts, the delimited texts and the auxiliary operations. The tables run the
// whole chain of the command's row on the typed line, so they check what the
// user gets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/dispatcher.h"
#include "state/messages.h"
#include "platform/memory_console.h"
#include "selection/arguments.h"
#include "tests/argument_chain.h"
#include "tests/test_support.h"

namespace tarnwick {
namespace {

using argument_chain::AddBlankLines;
using argument_chain::BlankFirstWord;
using argument_chain::RunChecks;
using argument_chain::RowOfTyped;
using argument_chain::RunTyped;
using test::Row;

constexpr bool kInvalid = false;
constexpr bool kValid = true;

// The tab width RT and IT use: none typed means the default of 8.
int TabWidth(const EditorState& state) { return state.command.number3 == 0 ? 8 : state.command.number3; }

TEST(ParseLineRange, RangesAsTyped) {
  struct Case {
    const char* typed = "";
    int lines = 100;
    bool valid = true;
    int firstLine = 0, lastLine = 0;
  };
  // clang-format off
  const std::vector<Case> cases = {
      // Worked examples.
      {.typed = "R 1-5 /cat/dog/", .firstLine = 1, .lastLine = 5},
      {.typed = "O 1-5 10/abc/", .firstLine = 1, .lastLine = 5},
      {.typed = "LA *", .firstLine = 100, .lastLine = 100},
      {.typed = "LA >/x/", .firstLine = 0, .lastLine = 100},
      // Edge cases.
      {.typed = "LA 0", .firstLine = 1, .lastLine = 1},
      {.typed = "LA 500", .firstLine = 100, .lastLine = 100},
      {.typed = "LA 5-3", .valid = false},
      {.typed = "LA 5-", .valid = false},
      {.typed = "LA 5- 7", .valid = false},
      {.typed = "LA 5 -7", .firstLine = 5, .lastLine = 7},
      {.typed = "LA 500-600", .firstLine = 100, .lastLine = 100},
      {.typed = "LA -3", .valid = false},
      {.typed = "D *", .firstLine = 100, .lastLine = 100},
      {.typed = "D 3-*", .firstLine = 3, .lastLine = 100},
      {.typed = "D", .valid = false},
      {.typed = "RT 5>4", .firstLine = 5, .lastLine = 5},
      // No range: all lines.
      {.typed = "LA", .firstLine = 0, .lastLine = 100},
      {.typed = "LF", .firstLine = 0, .lastLine = 100},
      {.typed = "LA /x/", .firstLine = 0, .lastLine = 100},
      // Single lines and the '>' that may follow them.
      {.typed = "LA 7", .firstLine = 7, .lastLine = 7},
      {.typed = "LA 5 >", .firstLine = 5, .lastLine = 5},
      {.typed = "LA 5-*", .firstLine = 5, .lastLine = 100},
      {.typed = "LA 0-0", .valid = false},  // 0 becomes 1 only at the start
      {.typed = "LA 5-500", .firstLine = 5, .lastLine = 100},
      {.typed = "LA 5 - 7", .valid = false},
      {.typed = "LA 5-x", .valid = false},
      {.typed = "LA 500-50", .valid = false},
      {.typed = "LA *-5", .firstLine = 100, .lastLine = 100},  // the last line; -5 is the context
      {.typed = "LF 10 20", .valid = false},
      // Numbers too large for 16 bits are beyond every line, not line 1 or 0.
      {.typed = "LA 99999", .firstLine = 100, .lastLine = 100},
      {.typed = "LA 5-99999", .firstLine = 5, .lastLine = 100},
      {.typed = "LA 65541", .firstLine = 100, .lastLine = 100},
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
  }
}

// What ParseLineRange leaves for the parsers after it.
TEST(ParseLineRange, ConsumesByBlanking) {
  struct Case {
    const char* typed;
    const char* left;
  };
  const std::vector<Case> cases = {
      {"O 1-5 10/abc/", "      10/abc/"},  // blanked up to position 6: the column stays
      {"RT 1-5 4", ""},                    // words after a dashed range are dropped
      {"RT 1-5 >4", "        4"},          // ... unless a '>' separates them
      {"RT 5 4", "     4"},
      {"RT 5>4", "      "},  // the whole first word goes
      {"ML 1-5 10", "10"},   // ML keeps what followed the range
      {"ML 1-* 10", " 10"},
      {"ML 5 >10", "     >10"},  // after a single line the '>' stays
      {"LA >/x/", "    /x/"},
      {"LA 5 > /x/", "     > /x/"},
      {"LA * /x/", "     /x/"},
      {"LA *", ""},
      {"R 1-5 /cat/dog/", "      /cat/dog/"},
      {"R 12/a/b/", "  12/a/b/"},  // digits glued to a text are no range
      // A tab after the command word or the range separates like a blank.
      {"D\t1-3 /x/", "      /x/"},
      {"LA\t* /x/", "     /x/"},
      {"D 5\t/x/", "    /x/"},
      {"O\t5\t3/x/", "    3/x/"},
  };
  for (const Case& c : cases) {
    test::Editor editor;
    AddBlankLines(editor.state, 100);
    editor.state.argumentText = BlankFirstWord(c.typed);
    EXPECT_TRUE(ParseLineRange(editor.state, RowOfTyped(c.typed))) << c.typed;
    EXPECT_EQ(editor.state.argumentText.Str(), c.left) << c.typed;
  }
}

TEST(ParseDelimitedTexts, TextsAndColumnsAsTyped) {
  // A delimited text as the parser leaves it: the text and its columns.
  struct Placed {
    const char* text = "";
    int start = 0, end = 0;
  };
  struct Case {
    const char* typed = "";
    bool valid = true;
    int window = 1;
    Placed text1 = {}, text2 = {}, text3 = {};
    int number1 = 0;
    bool text1Empty = false;
  };
  // clang-format off
  const std::vector<Case> cases = {
      // Worked examples.
      {.typed = "R 1-5 /cat/dog/", .text1 = {"cat", 3, 5}, .text2 = {"dog", 7, 9}},
      {.typed = "O 1-5 10/abc/", .text1 = {"abc", 10, 12}, .number1 = 10},
      {.typed = "LA >/x/", .text1 = {"x", 1, 1}},
      // Edge cases.
      {.typed = "R 12/a/b/", .valid = false},
      {.typed = "O /x/", .valid = false},  // text 1 would start in relative column -1
      {.typed = "O  /x/", .valid = false},  // column 0
      {.typed = "O   /x/", .text1 = {"x", 1, 1}},
      {.typed = "O 1/x/", .text1 = {"x", 1, 1}, .number1 = 1},
      {.typed = "LA /", .text1Empty = true},
      {.typed = "LA //", .text1 = {"", 0, -1}, .text1Empty = true},
      {.typed = "L //x/", .valid = false},
      {.typed = "R 1-5 /a&&Tabb/x/", .text1 = {"a\tb", 3, 5}, .text2 = {"x", 11, 11}},
      {.typed = "R xaxbx", .text1 = {"a", -1, -1}, .text2 = {"b", 1, 1}},
      // Escapes: carriage return, both kinds, case-sensitive.
      {.typed = "R /a&&Carb/x/", .text1 = {"a\rb", -1, 1}, .text2 = {"x", 7, 7}},
      {.typed = "R /&&Tab&&Car/x/", .text1 = {"\t\r", -1, 0}, .text2 = {"x", 10, 10}},
      {.typed = "R /a&&tabb/x/", .text1 = {"a&&tabb", -1, 5}, .text2 = {"x", 7, 7}},
      // Three texts, and the column number moving all complete texts.
      {.typed = "PP 1-9 /1/N/x/", .text1 = {"1", 4, 4}, .text2 = {"N", 6, 6}, .text3 = {"x", 8, 8}},
      {.typed = "O 1-5 20/ab/cd/", .text1 = {"ab", 20, 21}, .text2 = {"cd", 23, 24}, .number1 = 20},
      {.typed = "O 1-5 10/abc/", .window = 5, .text1 = {"abc", 6, 8}, .number1 = 10},
      {.typed = "O 1-5 /abc/", .window = 5, .text1 = {"abc", 3, 5}},
      {.typed = "A 1-5 10/a*b/", .text1 = {"a*b", 10, 12}, .number1 = 10},
      {.typed = "MT 1-5 /x/", .text1 = {"x", 4, 4}},
      {.typed = "MT /x/", .valid = false},
      {.typed = "MT  /x/", .text1 = {"x", 1, 1}},
      {.typed = "A 1-5 /*/ 3", .text1 = {"*", 3, 3}},  // A leaves the rest
      {.typed = "O 1-5 >10", .valid = false},  // a bare number where texts must follow
      {.typed = "O 1-5 10"},  // dropped with the range
      {.typed = "O 1-5 99999/x/", .text1 = {"x", 32767, 32767}, .number1 = 32767},
      // Delimiter counts per command.
      {.typed = "L /x/", .text1 = {"x", -1, -1}},
      {.typed = "L /x", .valid = false},
      {.typed = "D 1-5 /a/b/", .valid = false},
      {.typed = "NL 5 /a/", .text1 = {"a", 2, 2}},
      {.typed = "NL 5 /a/b/", .text1 = {"a", 2, 2}, .text2 = {"b", 4, 4}},
      {.typed = "NL 5 /a/b/c/", .valid = false},
      {.typed = "R /a/", .valid = false},
      {.typed = "R /a/b/c/", .valid = false},
      {.typed = "PP 1-9 /1/N/", .valid = false},
      {.typed = "ENC 1-5 /a/b/", .valid = false},
      {.typed = "LA /a/b/c/d/e/", .text1 = {"a", 0, 0}, .text2 = {"b", 2, 2}, .text3 = {"c", 4, 4}},
      {.typed = "ML 1-5 /a/b/ 3", .text1 = {"a", 4, 4}, .text2 = {"b", 6, 6}},
      // A tab after the command word or the range separates like a blank;
      // one directly in front of the texts is their delimiter. The texts
      // after a tab stand where the terminal shows them, from its next tab
      // stop (every 8 cells from the prompt's).
      {.typed = "LA\t/x/", .valid = false},
      {.typed = "LA\t/x/\t", .text1 = {"/x/", 3, 5}},
      {.typed = "NL\t//", .valid = false},
      {.typed = "LA 5\t/x/", .text1 = {"x", 4, 4}},
      {.typed = "R 5\t/a/b/", .text1 = {"a", 4, 4}, .text2 = {"b", 6, 6}},
      {.typed = "LA\t"},
      {.typed = "D\t1-3 /x/", .text1 = {"x", 8, 8}},
      {.typed = "O\t5 3/x/", .text1 = {"x", 3, 3}, .number1 = 3},
  };
  // clang-format on
  for (const Case& c : cases) {
    test::Editor editor;
    AddBlankLines(editor.state, 20);
    editor.state.command.windowColumn = c.window;
    const bool valid = RunTyped(editor.state, c.typed);
    EXPECT_EQ(valid, c.valid) << c.typed;
    if (!valid || !c.valid) continue;
    const CommandArguments& cmd = editor.state.command;
    EXPECT_EQ(cmd.text1.Str(), c.text1.text) << c.typed;
    EXPECT_EQ(cmd.text1Start, c.text1.start) << c.typed;
    EXPECT_EQ(cmd.text1End, c.text1.end) << c.typed;
    EXPECT_EQ(cmd.text2.Str(), c.text2.text) << c.typed;
    EXPECT_EQ(cmd.text2Start, c.text2.start) << c.typed;
    EXPECT_EQ(cmd.text2End, c.text2.end) << c.typed;
    EXPECT_EQ(cmd.text3.Str(), c.text3.text) << c.typed;
    EXPECT_EQ(cmd.text3Start, c.text3.start) << c.typed;
    EXPECT_EQ(cmd.text3End, c.text3.end) << c.typed;
    EXPECT_EQ(cmd.number1, c.number1) << c.typed;
    EXPECT_EQ(cmd.text1Empty, c.text1Empty) << c.typed;
  }
}

// Characters beyond one byte are read as themselves: a delimiter, a range
// end or a count is never taken from the low byte of a wider character (中 is
// U+4E2D, о U+043E), and a kept byte of invalid UTF-8 delimits as it stands.
TEST(ParseDelimitedTexts, WideCharactersAsThemselves) {
  struct Case {
    std::string typed;
    bool valid = true;
    std::string text1 = "", text2 = "";
    int firstLine = 0, lastLine = 20;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {.typed = "R 1 жaжXж", .text1 = "a", .text2 = "X", .firstLine = 1, .lastLine = 1},
      {.typed = "D 2中", .valid = false},
      {.typed = "LA 中"},
      {.typed = "LA 5 中x中", .text1 = "x", .firstLine = 5, .lastLine = 5},
      {.typed = "RT о", .valid = false},
      {.typed = "LS о", .valid = false},
      {.typed = "L 3 /x/ о", .valid = false},
      {.typed = "R \xff" "a\xffé\xff", .text1 = "a", .text2 = "é"},
      {.typed = "R /\xff/x/", .text1 = "\xff", .text2 = "x"},
      {.typed = "D 2-3 ⸯx/y/", .valid = false},  // U+2E2F ends in '/': it is the one delimiter
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    test::Editor editor;
    AddBlankLines(editor.state, 20);
    AssignDecoded(editor.state.argumentText, BlankFirstWord(c.typed), Charset::kUtf8);
    const bool valid = RunChecks(editor.state, argument_chain::CodeOfTyped(c.typed));
    EXPECT_EQ(valid, c.valid);
    if (!valid || !c.valid) continue;
    EXPECT_EQ(editor.state.command.text1.Str(), c.text1);
    EXPECT_EQ(editor.state.command.text2.Str(), c.text2);
    EXPECT_EQ(editor.state.command.firstLine, c.firstLine);
    EXPECT_EQ(editor.state.command.lastLine, c.lastLine);
  }
  // StartsNumeric blanks a '>', not a character that ends in its byte.
  LineText s;
  AssignDecoded(s, "  о5", Charset::kUtf8);
  EXPECT_FALSE(StartsNumeric(s));
  EXPECT_EQ(s.Str(), "  о5");
}

// In a UTF-8 locale the columns of a text are the cells it was typed in, as
// the terminal shows the typed line after the prompt: a wide character takes
// two, a combining accent none (it stands on the character before it), a tab
// runs to the next stop. A column number still counts characters.
TEST(ParseDelimitedTexts, ColumnsAreTheCellsTyped) {
  test::Utf8Locale locale;
  if (!locale.ok()) GTEST_SKIP() << "no C.UTF-8 locale";
  struct Span {
    int start = 0, end = 0;
  };
  struct Case {
    std::string typed;
    Span text1, text2 = {};
  };
  const std::vector<Case> cases = {
      {"O 1   /中/", {3, 4}},          {"O 1   /中x/y/", {3, 5}, {7, 7}},
      {"O 1   /x中/", {3, 5}},         {"O 1   /e\u0301/", {3, 3}},  // the accent takes no cell
      {"O 1   /\u0301x/", {3, 3}},                                   // it stands on the delimiter
      {"O 1   /\u0301/", {3, 2}},                                    // a text of no cell
      {"O 1   中x中", {4, 4}},                                       // a wide delimiter
      {"O 1   /😀/x/", {3, 4}, {6, 6}}, {"O 1  \t/x/", {4, 4}},       // the tab runs to screen cell 8
      {"O 1 10/中/", {10, 11}},                                      // from the column number on
      {"II   /中/ 3", {2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    test::Utf8Editor editor;
    AddBlankLines(editor.state, 20);
    AssignDecoded(editor.state.argumentText, BlankFirstWord(c.typed), Charset::kUtf8);
    ASSERT_TRUE(RunChecks(editor.state, argument_chain::CodeOfTyped(c.typed)));
    EXPECT_EQ(editor.state.command.text1Start, c.text1.start);
    EXPECT_EQ(editor.state.command.text1End, c.text1.end);
    EXPECT_EQ(editor.state.command.text2Start, c.text2.start);
    EXPECT_EQ(editor.state.command.text2End, c.text2.end);
  }
}

// A line number followed by text is read as II for that line: the dispatcher
// hands over the column 001, a line-feed delimiter, the text and the line.
TEST(ParseDelimitedTexts, NumberShorthandForII) {
  test::Editor editor;
  AddBlankLines(editor.state, 20);
  editor.state.argumentText = "     001\nhello\n 12";
  ASSERT_TRUE(RunChecks(editor.state, code::kII));
  EXPECT_EQ(editor.state.command.text1.Str(), "hello");
  EXPECT_EQ(editor.state.command.number1, 1);
  EXPECT_EQ(editor.state.command.text1Start, 1);
  EXPECT_EQ(editor.state.command.text1End, 5);
}

// Numbers in a count, a column or a line that go beyond 16 bits, and the
// parsers that run after ParseTextColumn see what it deleted.
TEST(ParseTextColumn, DeletesTheColumnDigits) {
  struct Case {
    const char* left;  // argument text after the range
    bool valid;
    int number1;
    const char* after;
  };
  const std::vector<Case> cases = {
      {"      10/abc/", kValid, 10, "      /abc/"},
      {"   /abc/", kValid, 0, "   /abc/"},
      {"   10", kInvalid, 0, "   10"},
      {"", kValid, 0, ""},
      {"  0/x/", kValid, 0, "  /x/"},
      {"  123456789012/x/", kValid, 32767, "  /x/"},
  };
  for (const Case& c : cases) {
    test::Editor editor;
    editor.state.argumentText = c.left;
    EXPECT_EQ(ParseTextColumn(editor.state, Row(code::kO)), c.valid) << c.left;
    EXPECT_EQ(editor.state.command.number1, c.number1) << c.left;
    EXPECT_EQ(editor.state.argumentText.Str(), c.after) << c.left;
  }
}

TEST(Arguments, SomethingAndNothingLeft) {
  struct Case {
    const char* text;
    bool hasArguments;
    bool nothingLeft;
  };
  const std::vector<Case> cases = {
      {"", false, true},     {"    ", false, true}, {" \t ", false, true},
      {" \r", false, false}, {"  x", true, false},  {"   5  ", true, false},
  };
  for (const Case& c : cases) {
    test::Editor editor;
    editor.state.argumentText = c.text;
    EXPECT_EQ(HasArguments(editor.state, Row(code::kR)), c.hasArguments) << '"' << c.text << '"';
    EXPECT_EQ(NothingLeft(editor.state, Row(code::kR)), c.nothingLeft) << '"' << c.text << '"';
    if (c.nothingLeft) {
      EXPECT_TRUE(editor.state.argumentText.Empty());
    }
  }
}

TEST(Arguments, AuxiliaryOperations) {
  struct BlankCase {
    const char* part;
    const char* text;
    const char* result;
  };
  for (const BlankCase& c : std::vector<BlankCase>{
           {"ab", "xabyab", "x  yab"}, {"", "abc", "abc"}, {"q", "abc", "abc"}, {"  ", "a  b", "a  b"}}) {
    Text s = c.text;
    BlankOut(c.part, s);
    EXPECT_EQ(s.Str(), c.result) << c.part << " in " << c.text;
  }
  // A full text: blanking must not trip the guard against endless replacement.
  LineText full(std::string(160, ' '));
  BlankOut("  ", full);
  EXPECT_EQ(full.Str(), std::string(160, ' '));

  struct NumericCase {
    const char* text;
    bool numeric;
    const char* after;
  };
  for (const NumericCase& c : std::vector<NumericCase>{{"", true, ""},
                                                       {"   ", true, "   "},
                                                       {"  5 x", true, "  5 x"},
                                                       {"  >5", true, "   5"},
                                                       {" >>5", true, "  >5"},
                                                       {"  +5", false, "  +5"},
                                                       {" \t>5", true, " \t 5"},
                                                       {" x", false, " x"}}) {
    Text s = c.text;
    EXPECT_EQ(StartsNumeric(s), c.numeric) << c.text;
    EXPECT_EQ(s.Str(), c.after) << c.text;
  }

  struct SliceCase {
    int a, b;
    const char* result;
  };
  for (const SliceCase& c : std::vector<SliceCase>{
           {1, 3, "abc"}, {2, 2, "b"}, {4, 5, "de"}, {0, 2, ""}, {3, 2, ""}, {4, 6, ""}, {-1, 1, ""}}) {
    EXPECT_EQ(SliceText("abcde", c.a, c.b).Str(), c.result) << c.a << ".." << c.b;
  }

  struct EscapeCase {
    const char* text;
    int end;
    const char* result;
    int endAfter;
  };
  for (const EscapeCase& c : std::vector<EscapeCase>{{"a&&Tabb", 9, "a\tb", 5},
                                                     {"&&Car&&Tab&&Car", 20, "\r\t\r", 8},
                                                     {"&&&Tab", 6, "&\t", 2},
                                                     {"&&tab&&CAR", 10, "&&tab&&CAR", 10},
                                                     {"plain", 5, "plain", 5}}) {
    Text t = c.text;
    int end = c.end;
    ExpandEscapes(t, end);
    EXPECT_EQ(t.Str(), c.result) << c.text;
    EXPECT_EQ(end, c.endAfter) << c.text;
  }
}

// A command whose arguments are rejected runs no operation: no line changes,
// the settings stay and the user sees " invalid command".
TEST(Arguments, RejectedCommandChangesNoLine) {
  for (const char* typed : {"D 1-3 /a/b/", "D 5-3", "R 1-5 /a/b/ junk", "R 1-5 /a/", "O /a/", "D -2", "NL 5 /a/b/c/"}) {
    test::Editor editor;
    for (int i = 1; i <= 10; ++i) {
      LineRecord& line = editor.state.lines.Append();
      line.text = "a line " + std::to_string(i);
      line.lineNumber = i;
    }
    editor.state.command.windowColumn = 1;
    const CommandSettings before = editor.state.command;
    Dispatch(editor.state, typed);
    EXPECT_NE(editor.console.output.find(kInvalidCommand), std::string::npos) << typed;
    ASSERT_EQ(editor.state.LineCount(), 10) << typed;
    for (int i = 1; i <= 10; ++i) {
      EXPECT_EQ(editor.state.lines.Line(i).text.Str(), "a line " + std::to_string(i)) << typed;
      EXPECT_FALSE(editor.state.lines.Line(i).listMark) << typed;
    }
    EXPECT_FALSE(editor.state.command.modified) << typed;
    EXPECT_EQ(editor.state.command.currentLine, before.currentLine) << typed;
  }
}

// RT and IT: where the tab width comes from.
TEST(ParseLineRange, CountAfterARange) {
  struct Case {
    const char* typed;
    bool valid;
    int firstLine, lastLine, width;
  };
  const std::vector<Case> cases = {
      {"RT 1-5 4", kValid, 1, 5, 8},  // the 4 is dropped with the range
      {"RT 1-5 >4", kValid, 1, 5, 4}, {"RT 5 4", kValid, 5, 5, 4}, {"RT 5>4", kValid, 5, 5, 8},
      {"RT >4", kValid, 0, 100, 4},   {"RT 4", kValid, 4, 4, 8},  // a lone number is the line
  };
  for (const Case& c : cases) {
    test::Editor editor;
    AddBlankLines(editor.state, 100);
    const bool valid = RunTyped(editor.state, c.typed);
    EXPECT_EQ(valid, c.valid) << c.typed;
    if (!valid) continue;
    EXPECT_EQ(editor.state.command.firstLine, c.firstLine) << c.typed;
    EXPECT_EQ(editor.state.command.lastLine, c.lastLine) << c.typed;
    EXPECT_EQ(TabWidth(editor.state), c.width) << c.typed;
  }
}

}  // namespace
}  // namespace tarnwick
