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

namespace tarnwick {
namespace {

using argument_chain::AddBlankLines;
using argument_chain::BlankFirstWord;
using argument_chain::RunChecks;
using argument_chain::RunTyped;

constexpr bool kInvalid = false;
constexpr bool kValid = true;

// The tab width RT and IT use: none typed means the default of 8.
int TabWidth(const EditorState& state) { return state.command.number3 == 0 ? 8 : state.command.number3; }

TEST(ParseLineRange, RangesAsTyped) {
  struct Case {
    int code;
    int lines;
    const char* typed;
    bool valid;
    int firstLine = 0, lastLine = 0;
  };
  const std::vector<Case> cases = {
      // Worked examples.
      {11, 100, "R 1-5 /cat/dog/", kValid, 1, 5},
      {15, 100, "O 1-5 10/abc/", kValid, 1, 5},
      {4, 100, "LA *", kValid, 100, 100},
      {4, 100, "LA >/x/", kValid, 0, 100},
      // Edge cases.
      {4, 100, "LA 0", kValid, 1, 1},
      {4, 100, "LA 500", kValid, 100, 100},
      {4, 100, "LA 5-3", kInvalid, 0, 0},
      {4, 100, "LA 5-", kInvalid, 0, 0},
      {4, 100, "LA 5- 7", kInvalid, 0, 0},
      {4, 100, "LA 5 -7", kValid, 5, 7},
      {4, 100, "LA 500-600", kValid, 100, 100},
      {4, 100, "LA -3", kInvalid, 0, 0},
      {26, 100, "D *", kValid, 100, 100},
      {26, 100, "D 3-*", kValid, 3, 100},
      {26, 100, "D", kInvalid, 0, 0},
      {13, 100, "RT 5>4", kValid, 5, 5},
      // No range: all lines.
      {4, 100, "LA", kValid, 0, 100},
      {2, 100, "LF", kValid, 0, 100},
      {4, 100, "LA /x/", kValid, 0, 100},
      // Single lines and the '>' that may follow them.
      {4, 100, "LA 7", kValid, 7, 7},
      {4, 100, "LA 5 >", kValid, 5, 5},
      {4, 100, "LA 5-*", kValid, 5, 100},
      {4, 100, "LA 0-0", kInvalid, 0, 0},  // 0 becomes 1 only at the start
      {4, 100, "LA 5-500", kValid, 5, 100},
      {4, 100, "LA 5 - 7", kInvalid, 0, 0},
      {4, 100, "LA 5-x", kInvalid, 0, 0},
      {4, 100, "LA 500-50", kInvalid, 0, 0},
      {4, 100, "LA *-5", kValid, 100, 100},  // the last line; -5 is the context
      {2, 100, "LF 10 20", kInvalid, 0, 0},
      // Numbers too large for 16 bits are beyond every line, not line 1 or 0.
      {4, 100, "LA 99999", kValid, 100, 100},
      {4, 100, "LA 5-99999", kValid, 5, 100},
      {4, 100, "LA 65541", kValid, 100, 100},
  };
  for (const Case& c : cases) {
    MemoryConsole console;
    EditorState state(console);
    AddBlankLines(state, c.lines);
    const bool valid = RunTyped(state, c.code, c.typed);
    EXPECT_EQ(valid, c.valid) << c.typed;
    if (!valid || !c.valid) continue;
    EXPECT_EQ(state.command.firstLine, c.firstLine) << c.typed;
    EXPECT_EQ(state.command.lastLine, c.lastLine) << c.typed;
  }
}

// What ParseLineRange leaves for the parsers after it.
TEST(ParseLineRange, ConsumesByBlanking) {
  struct Case {
    int code;
    const char* typed;
    const char* left;
  };
  const std::vector<Case> cases = {
      {15, "O 1-5 10/abc/", "      10/abc/"},  // blanked up to position 6: the column stays
      {13, "RT 1-5 4", ""},                     // words after a dashed range are dropped
      {13, "RT 1-5 >4", "        4"},           // ... unless a '>' separates them
      {13, "RT 5 4", "     4"},
      {13, "RT 5>4", "      "},                 // the whole first word goes
      {19, "ML 1-5 10", "10"},                  // ML keeps what followed the range
      {19, "ML 1-* 10", " 10"},
      {19, "ML 5 >10", "     >10"},             // after a single line the '>' stays
      {4, "LA >/x/", "    /x/"},
      {4, "LA 5 > /x/", "     > /x/"},
      {4, "LA * /x/", "     /x/"},
      {4, "LA *", ""},
      {11, "R 1-5 /cat/dog/", "      /cat/dog/"},
      {11, "R 12/a/b/", "  12/a/b/"},           // digits glued to a text are no range
      // A tab after the command word or the range separates like a blank.
      {26, "D\t1-3 /x/", "      /x/"},
      {4, "LA\t* /x/", "     /x/"},
  };
  for (const Case& c : cases) {
    MemoryConsole console;
    EditorState state(console);
    AddBlankLines(state, 100);
    state.command.code = c.code;
    state.argumentText = BlankFirstWord(c.typed);
    EXPECT_TRUE(ParseLineRange(state)) << c.typed;
    EXPECT_EQ(state.argumentText.Str(), c.left) << c.typed;
  }
}

TEST(ParseDelimitedTexts, TextsAndColumnsAsTyped) {
  struct Case {
    int code;
    int window;
    const char* typed;
    bool valid;
    const char* text1 = "";
    int text1Start = 0, text1End = 0;
    const char* text2 = "";
    int text2Start = 0, text2End = 0;
    const char* text3 = "";
    int text3Start = 0, text3End = 0;
    int number1 = 0;
    bool text1Empty = false;
  };
  const std::vector<Case> cases = {
      // Worked examples.
      {11, 1, "R 1-5 /cat/dog/", kValid, "cat", 3, 5, "dog", 7, 9, "", 0, 0, 0, false},
      {15, 1, "O 1-5 10/abc/", kValid, "abc", 10, 12, "", 0, 0, "", 0, 0, 10, false},
      {4, 1, "LA >/x/", kValid, "x", 1, 1, "", 0, 0, "", 0, 0, 0, false},
      // Edge cases.
      {11, 1, "R 12/a/b/", kInvalid},
      {15, 1, "O /x/", kInvalid},  // text 1 would start in relative column -1
      {15, 1, "O  /x/", kInvalid},  // column 0
      {15, 1, "O   /x/", kValid, "x", 1, 1, "", 0, 0, "", 0, 0, 0, false},
      {15, 1, "O 1/x/", kValid, "x", 1, 1, "", 0, 0, "", 0, 0, 1, false},
      {4, 1, "LA /", kValid, "", 0, 0, "", 0, 0, "", 0, 0, 0, true},
      {4, 1, "LA //", kValid, "", 0, -1, "", 0, 0, "", 0, 0, 0, true},
      {1, 1, "L //x/", kInvalid},
      {11, 1, "R 1-5 /a&&Tabb/x/", kValid, "a\tb", 3, 5, "x", 11, 11, "", 0, 0, 0, false},
      {11, 1, "R xaxbx", kValid, "a", -1, -1, "b", 1, 1, "", 0, 0, 0, false},
      // Escapes: carriage return, both kinds, case-sensitive.
      {11, 1, "R /a&&Carb/x/", kValid, "a\rb", -1, 1, "x", 7, 7, "", 0, 0, 0, false},
      {11, 1, "R /&&Tab&&Car/x/", kValid, "\t\r", -1, 0, "x", 10, 10, "", 0, 0, 0, false},
      {11, 1, "R /a&&tabb/x/", kValid, "a&&tabb", -1, 5, "x", 7, 7, "", 0, 0, 0, false},
      // Three texts, and the column number moving all complete texts.
      {21, 1, "PP 1-9 /1/N/x/", kValid, "1", 4, 4, "N", 6, 6, "x", 8, 8, 0, false},
      {15, 1, "O 1-5 20/ab/cd/", kValid, "ab", 20, 21, "cd", 23, 24, "", 0, 0, 20, false},
      {15, 5, "O 1-5 10/abc/", kValid, "abc", 6, 8, "", 0, 0, "", 0, 0, 10, false},
      {15, 5, "O 1-5 /abc/", kValid, "abc", 3, 5, "", 0, 0, "", 0, 0, 0, false},
      {16, 1, "A 1-5 10/a*b/", kValid, "a*b", 10, 12, "", 0, 0, "", 0, 0, 10, false},
      {20, 1, "MT 1-5 /x/", kValid, "x", 4, 4, "", 0, 0, "", 0, 0, 0, false},
      {20, 1, "MT /x/", kInvalid},
      {20, 1, "MT  /x/", kValid, "x", 1, 1, "", 0, 0, "", 0, 0, 0, false},
      {16, 1, "A 1-5 /*/ 3", kValid, "*", 3, 3, "", 0, 0, "", 0, 0, 0, false},  // A leaves the rest
      {15, 1, "O 1-5 >10", kInvalid},  // a bare number where texts must follow
      {15, 1, "O 1-5 10", kValid, "", 0, 0, "", 0, 0, "", 0, 0, 0, false},  // dropped with the range
      {15, 1, "O 1-5 99999/x/", kValid, "x", 32767, 32767, "", 0, 0, "", 0, 0, 32767, false},
      // Delimiter counts per command.
      {1, 1, "L /x/", kValid, "x", -1, -1, "", 0, 0, "", 0, 0, 0, false},
      {1, 1, "L /x", kInvalid},
      {26, 1, "D 1-5 /a/b/", kInvalid},
      {27, 1, "NL 5 /a/", kValid, "a", 2, 2, "", 0, 0, "", 0, 0, 0, false},
      {27, 1, "NL 5 /a/b/", kValid, "a", 2, 2, "b", 4, 4, "", 0, 0, 0, false},
      {27, 1, "NL 5 /a/b/c/", kInvalid},
      {11, 1, "R /a/", kInvalid},
      {11, 1, "R /a/b/c/", kInvalid},
      {21, 1, "PP 1-9 /1/N/", kInvalid},
      {48, 1, "ENC 1-5 /a/b/", kInvalid},
      {4, 1, "LA /a/b/c/d/e/", kValid, "a", 0, 0, "b", 2, 2, "c", 4, 4, 0, false},
      {19, 1, "ML 1-5 /a/b/ 3", kValid, "a", 4, 4, "b", 6, 6, "", 0, 0, 0, false},
      // A tab in front of the texts is white space, never the delimiter.
      {4, 1, "LA\t/x/", kValid, "x", 0, 0, "", 0, 0, "", 0, 0, 0, false},
      {4, 1, "LA\t", kValid, "", 0, 0, "", 0, 0, "", 0, 0, 0, false},
      {26, 1, "D\t1-3 /x/", kValid, "x", 3, 3, "", 0, 0, "", 0, 0, 0, false},
      {15, 1, "O\t5 3/x/", kValid, "x", 3, 3, "", 0, 0, "", 0, 0, 3, false},
  };
  for (const Case& c : cases) {
    MemoryConsole console;
    EditorState state(console);
    AddBlankLines(state, 20);
    state.command.windowColumn = c.window;
    const bool valid = RunTyped(state, c.code, c.typed);
    EXPECT_EQ(valid, c.valid) << c.typed;
    if (!valid || !c.valid) continue;
    const CommandArguments& cmd = state.command;
    EXPECT_EQ(cmd.text1.Str(), c.text1) << c.typed;
    EXPECT_EQ(cmd.text1Start, c.text1Start) << c.typed;
    EXPECT_EQ(cmd.text1End, c.text1End) << c.typed;
    EXPECT_EQ(cmd.text2.Str(), c.text2) << c.typed;
    EXPECT_EQ(cmd.text2Start, c.text2Start) << c.typed;
    EXPECT_EQ(cmd.text2End, c.text2End) << c.typed;
    EXPECT_EQ(cmd.text3.Str(), c.text3) << c.typed;
    EXPECT_EQ(cmd.text3Start, c.text3Start) << c.typed;
    EXPECT_EQ(cmd.text3End, c.text3End) << c.typed;
    EXPECT_EQ(cmd.number1, c.number1) << c.typed;
    EXPECT_EQ(cmd.text1Empty, c.text1Empty) << c.typed;
  }
}

// A line number followed by text is read as II for that line: the dispatcher
// hands over the column 001, a line-feed delimiter, the text and the line.
TEST(ParseDelimitedTexts, NumberShorthandForII) {
  MemoryConsole console;
  EditorState state(console);
  AddBlankLines(state, 20);
  state.argumentText = "     001\nhello\n 12";
  ASSERT_TRUE(RunChecks(state, 17));
  EXPECT_EQ(state.command.text1.Str(), "hello");
  EXPECT_EQ(state.command.number1, 1);
  EXPECT_EQ(state.command.text1Start, 1);
  EXPECT_EQ(state.command.text1End, 5);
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
    MemoryConsole console;
    EditorState state(console);
    state.command.code = 15;
    state.argumentText = c.left;
    EXPECT_EQ(ParseTextColumn(state), c.valid) << c.left;
    EXPECT_EQ(state.command.number1, c.number1) << c.left;
    EXPECT_EQ(state.argumentText.Str(), c.after) << c.left;
  }
}

TEST(Arguments, SomethingAndNothingLeft) {
  struct Case {
    const char* text;
    bool hasArguments;
    bool nothingLeft;
  };
  const std::vector<Case> cases = {
      {"", false, true},          {"    ", false, true}, {" \t ", false, true},
      {" \r", false, false},      {"  x", true, false},  {"   5  ", true, false},
  };
  for (const Case& c : cases) {
    MemoryConsole console;
    EditorState state(console);
    state.argumentText = c.text;
    EXPECT_EQ(HasArguments(state), c.hasArguments) << '"' << c.text << '"';
    EXPECT_EQ(NothingLeft(state), c.nothingLeft) << '"' << c.text << '"';
    if (c.nothingLeft) {
      EXPECT_TRUE(state.argumentText.Empty());
    }
  }
}

TEST(Arguments, AuxiliaryOperations) {
  struct BlankCase {
    const char* part;
    const char* text;
    const char* result;
  };
  for (const BlankCase& c : std::vector<BlankCase>{{"ab", "xabyab", "x  yab"},
                                                   {"", "abc", "abc"},
                                                   {"q", "abc", "abc"},
                                                   {"  ", "a  b", "a  b"}}) {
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
  for (const char* typed : {"D 1-3 /a/b/", "D 5-3", "R 1-5 /a/b/ junk", "R 1-5 /a/", "O /a/", "D -2",
                            "NL 5 /a/b/c/"}) {
    MemoryConsole console;
    EditorState state(console);
    for (int i = 1; i <= 10; ++i) {
      LineRecord& line = state.lines.Append();
      line.text = "a line " + std::to_string(i);
      line.lineNumber = i;
    }
    state.command.windowColumn = 1;
    const CommandSettings before = state.command;
    Dispatch(state, typed);
    EXPECT_NE(console.output.find(kInvalidCommand), std::string::npos) << typed;
    ASSERT_EQ(state.LineCount(), 10) << typed;
    for (int i = 1; i <= 10; ++i) {
      EXPECT_EQ(state.lines.Line(i).text.Str(), "a line " + std::to_string(i)) << typed;
      EXPECT_FALSE(state.lines.Line(i).listMark) << typed;
    }
    EXPECT_FALSE(state.command.modified) << typed;
    EXPECT_EQ(state.command.currentLine, before.currentLine) << typed;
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
      {"RT 1-5 >4", kValid, 1, 5, 4},
      {"RT 5 4", kValid, 5, 5, 4},
      {"RT 5>4", kValid, 5, 5, 8},
      {"RT >4", kValid, 0, 100, 4},
      {"RT 4", kValid, 4, 4, 8},  // a lone number is the line
  };
  for (const Case& c : cases) {
    MemoryConsole console;
    EditorState state(console);
    AddBlankLines(state, 100);
    const bool valid = RunTyped(state, 13, c.typed);
    EXPECT_EQ(valid, c.valid) << c.typed;
    if (!valid) continue;
    EXPECT_EQ(state.command.firstLine, c.firstLine) << c.typed;
    EXPECT_EQ(state.command.lastLine, c.lastLine) << c.typed;
    EXPECT_EQ(TabWidth(state), c.width) << c.typed;
  }
}

}  // namespace
}  // namespace tarnwick
