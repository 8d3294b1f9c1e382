// D and NL, driven with a filled-in command record.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "state/command_codes.h"
#include "state/state.h"
#include "operations/delete_new.h"
#include "selection/numeric_arguments.h"
#include "platform/memory_console.h"
#include "tests/test_support.h"

namespace tarnwick {
namespace {

using namespace code;  // command codes by name

using test::AddLines;
using test::Datasets;
using test::Listed;
using test::kRuler;
using test::Settled;
using test::Texts;
using test::Row;

// What the range parser leaves: firstLine 0 and lastLine lineCount when no
// range was typed.
void SetRange(EditorState& state, int first = 0, int last = -1) {
  state.command.firstLine = first;
  // A negative last stands for the line count at the time of the call, so the lines must be added
  // first. Zero is kept as given: SetRange(state, 1, 0) leaves the empty range 1 to 0.
  state.command.lastLine = last < 0 ? state.LineCount() : last;
}

// NL as the dispatcher runs it once the parsers have filled the record:
// the defaults of its chain, then the operation.
void RunNewLines(EditorState& state) {
  // ASSERT_TRUE returns from this helper alone. If the defaults are refused, NewLines is not run
  // on a half-filled record, but the calling test goes on and its later checks may fail as well.
  ASSERT_TRUE(SetNewLinesDefaults(state, Row(kNL)));
  ASSERT_TRUE(NewLines(state, Row(kNL)));
}

// Texts count from 1 like the table's lines, so after lines have moved a text still tells the
// position it started from.
std::vector<std::string> Numbered(int n, const std::string& prefix = "line ") {
  std::vector<std::string> texts;
  for (int i = 1; i <= n; ++i) texts.push_back(prefix + std::to_string(i));
  return texts;
}

TEST(DeleteLines, RangesFiltersAndTheCountMessage) {
  // The designated initializers below must name the fields in the order declared here. A field
  // left out keeps its default, so a case without first runs with firstLine 0, as if no range was
  // typed.
  struct Case {
    const char* name = "";
    std::vector<std::string> texts = {};
    std::vector<int> datasets = {};
    int first = 0, last = 0;
    std::string text1 = "";
    bool text1Empty = false;
    std::vector<std::string> kept = {};
    std::string message = "";
  };
  const std::vector<std::string> ten = Numbered(10);
  // clang-format off
  const std::vector<Case> cases = {
      {.name = "D 1-* removes every line", .texts = ten, .first = 1, .last = 10, .message = " 10 lines deleted\n"},
      {.name = "D 3 closes up", .texts = ten, .first = 3, .last = 3,
       .kept = {"line 1", "line 2", "line 4", "line 5", "line 6", "line 7", "line 8", "line 9", "line 10"},
       .message = " 1 line deleted\n"},
      {.name = "D 2-4 /abc/ keeps hidden and non-matching lines",
       .texts = {"abc", "abc", "xabcx", "abc", "abc", "zzz"}, .datasets = {1, 1, 0, 1, 1, 1}, .first = 2, .last = 4,
       .text1 = "abc", .kept = {"abc", "xabcx", "abc", "zzz"}, .message = " 2 lines deleted\n"},
      {.name = "D // removes blank lines only", .texts = {"a", "", "  ", "\t \r", " b"}, .last = 5,
       .text1Empty = true, .kept = {"a", " b"}, .message = " 3 lines deleted\n"},
      {.name = "D 1-* /q/ with no match", .texts = {"a", "b"}, .first = 1, .last = 2, .text1 = "q",
       .kept = {"a", "b"}, .message = " 0 lines deleted\n"},
      {.name = "D * removes the last line", .texts = {"a", "b", "c"}, .first = 3, .last = 3, .kept = {"a", "b"},
       .message = " 1 line deleted\n"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::Editor editor;
    AddLines(editor.state, c.texts, c.datasets);
    SetRange(editor.state, c.first, c.last);
    editor.state.command.text1 = c.text1;
    // An empty text1 has two meanings that this flag separates. With false there is no filter and
    // D 1-* takes all ten lines; with true the command was typed with // and takes blank lines,
    // which include those made of spaces, tabs or a carriage return.
    editor.state.command.text1Empty = c.text1Empty;
    // The operation returns true even when no line matches; a result of 0 lines is reported
    // through the message, not as a refusal.
    EXPECT_TRUE(DeleteLines(editor.state, Row(kD)));
    EXPECT_EQ(Texts(editor.state), c.kept);
    EXPECT_TRUE(Settled(editor.state));
    EXPECT_EQ(editor.console.output, c.message);
    // Deleting can just shorten the table, so comparing sizes is enough to tell whether a line
    // went. The case that matches nothing must leave the mark unset.
    EXPECT_EQ(editor.state.command.modified, c.kept.size() != c.texts.size());
  }
}

TEST(DeleteLines, HiddenLineInsideTheRangeStaysAndKeepsItsDataset) {
  test::Editor editor;
  AddLines(editor.state, {"a", "b", "c", "d"}, {1, 0, 1, 1});
  // The range covers a, b and c. Lines a and c go, b is in the other dataset and moves from
  // position 2 to 1 with its 0, and d lies past the range.
  SetRange(editor.state, 1, 3);
  DeleteLines(editor.state, Row(kD));
  EXPECT_EQ(Texts(editor.state), (std::vector<std::string>{"b", "d"}));
  EXPECT_EQ(Datasets(editor.state), (std::vector<int>{0, 1}));
  EXPECT_TRUE(Settled(editor.state));
}

TEST(DeleteLines, EmptiedTableTakesFurtherCommands) {
  test::Editor editor;
  AddLines(editor.state, {"a", "b"});
  SetRange(editor.state, 1, 2);
  DeleteLines(editor.state, Row(kD));
  ASSERT_EQ(editor.state.LineCount(), 0);

  // D again on the empty table reads no line.
  ResetCommandRecord(editor.state.command);
  editor.console.output.clear();
  // The last line is passed as 0 explicitly, giving a range that ends before it starts, so the
  // loop over it has nothing to visit.
  SetRange(editor.state, 1, 0);
  DeleteLines(editor.state, Row(kD));
  EXPECT_EQ(editor.console.output, " 0 lines deleted\n");

  // NL fills it again: default one line; with a count and a second text that many.
  ResetCommandRecord(editor.state.command);
  editor.console.output.clear();
  // With no lines the range becomes 0 to 0. There is no base line to insert beside, yet NL must
  // still produce its default single line.
  SetRange(editor.state);
  RunNewLines(editor.state);
  EXPECT_EQ(Texts(editor.state), (std::vector<std::string>{""}));
  EXPECT_EQ(editor.console.output, Listed(1, "") + kRuler);

  // Removes the blank line just made, so that the second NL starts from an empty table too.
  SetRange(editor.state, 1, 1);
  DeleteLines(editor.state, Row(kD));
  ResetCommandRecord(editor.state.command);
  editor.console.output.clear();
  editor.state.command.echo = false;
  SetRange(editor.state);
  // The blank-line filter has no line to test on an empty table and must not block the insertion.
  // The sign of the count has no line to refer to either: -3 gives three lines.
  editor.state.command.text1Empty = true;
  editor.state.command.text2 = "new";
  editor.state.command.number2 = -3;
  RunNewLines(editor.state);
  EXPECT_EQ(Texts(editor.state), (std::vector<std::string>{"new", "new", "new"}));
  EXPECT_TRUE(Settled(editor.state));
  EXPECT_EQ(editor.console.output, "");
  EXPECT_TRUE(editor.state.command.modified);
}

TEST(NewLines, PlacesAndListsNewLines) {
  struct Case {
    const char* name = "";
    std::vector<std::string> texts = {};
    int first = 0, last = 0;  // first 0: no range typed
    std::string text1 = "";
    bool text1Empty = false;
    std::string text2 = "";
    int count = 0;
    std::vector<std::string> expected = {};
    std::vector<int> listed = {};  // positions shown by the listing
  };
  const std::vector<std::string> six = {"l1", "l2", "l3", "l4", "", "l6"};
  // clang-format off
  const std::vector<Case> cases = {
      {.name = "NL alone: one empty line before line 1", .texts = {"a", "b"}, .last = -1,
       .expected = {"", "a", "b"}, .listed = {1, 2}},
      {.name = "NL 5: one empty line after 5", .texts = six, .first = 5, .last = 5,
       .expected = {"l1", "l2", "l3", "l4", "", "", "l6"}, .listed = {5, 6}},
      {.name = "NL 4 -3: three before 4", .texts = six, .first = 4, .last = 4, .count = -3,
       .expected = {"l1", "l2", "l3", "", "", "", "l4", "", "l6"}, .listed = {4, 5, 6, 7}},
      {.name = "NL 5 //xyz/ 2 on a blank line", .texts = six, .first = 5, .last = 5, .text1Empty = true,
       .text2 = "xyz", .count = 2, .expected = {"l1", "l2", "l3", "l4", "", "xyz", "xyz", "l6"},
       .listed = {5, 6, 7}},
      {.name = "NL 4 //xyz/ 2 on a non-blank line", .texts = six, .first = 4, .last = 4, .text1Empty = true,
       .text2 = "xyz", .count = 2, .expected = six},
      {.name = "NL /end/: after each line showing end", .texts = {"end1", "x", "the end", "y"}, .last = -1,
       .text1 = "end", .expected = {"end1", "", "x", "the end", "", "y"}, .listed = {1, 2, 4, 5}},
      {.name = "NL /end/e/ -2: before each", .texts = {"end1", "x", "the end"}, .last = -1, .text1 = "end",
       .text2 = "e", .count = -2, .expected = {"e", "e", "end1", "x", "e", "e", "the end"},
       .listed = {1, 2, 3, 5, 6, 7}},
      {.name = "NL //t/ 2 without range: line 1 only", .texts = {"", ""}, .last = -1, .text1Empty = true,
       .text2 = "t", .count = 2, .expected = {"", "t", "t", ""}, .listed = {1, 2, 3}},
      {.name = "NL 1-* 1: after every line", .texts = {"a", "b"}, .first = 1, .last = 2, .text2 = "n", .count = 1,
       .expected = {"a", "n", "b", "n"}, .listed = {1, 2, 3, 4}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::Editor editor;
    AddLines(editor.state, c.texts);
    SetRange(editor.state, c.first, c.last);
    editor.state.command.text1 = c.text1;
    editor.state.command.text1Empty = c.text1Empty;
    editor.state.command.text2 = c.text2;
    editor.state.command.number2 = c.count;
    RunNewLines(editor.state);
    EXPECT_EQ(Texts(editor.state), c.expected);
    EXPECT_TRUE(Settled(editor.state));
    std::string listing;
    for (int p : c.listed) listing += Listed(p, c.expected[static_cast<std::size_t>(p - 1)]);
    // The ruler is printed even when no line qualified and the listing is empty.
    EXPECT_EQ(editor.console.output, listing + kRuler);
    EXPECT_EQ(editor.state.command.modified, !c.listed.empty());
  }
}

// New lines put in place in one pass, against the rule they stand for: each
// base line's new lines after it (count > 0) or before it, on random tables,
// ranges, filters and counts.
TEST(NewLines, PlacedAsTheRuleSays) {
  // The fixed seed repeats the same tables on each run with the same library, so the round number
  // printed on failure is enough to find the case again.
  std::mt19937 random(53);
  const auto number = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  const std::vector<std::string> words = {"a", "b", "ab", "x"};
  for (int round = 0; round < 2000; ++round) {
    std::vector<std::string> texts(static_cast<std::size_t>(number(1, 30)));
    // Two of the four words contain an a, so about half the lines pass the filter. The digit
    // cannot match it, and helps to show lines that changed places.
    for (std::string& t : texts) t = words[static_cast<std::size_t>(number(0, 3))] + std::to_string(number(0, 9));
    const int n = static_cast<int>(texts.size());
    // The second declarator may use first because declarators are initialized from left to right.
    // The range is therefore never empty or reversed.
    const int first = number(1, n), last = number(first, n);
    int count = number(-3, 3);
    // Zero would call for the defaults instead of the rule tested here, so it is replaced by 1.
    if (count == 0) count = 1;

    // The expected table is built from the original texts, so an inserted line is never taken as a
    // base line. For a1, b2, ab3 with range 2-3 and count -2 it is a1, b2, new, new, ab3.
    std::vector<std::string> expected;
    for (int i = 1; i <= n; ++i) {
      const std::string& t = texts[static_cast<std::size_t>(i - 1)];
      const bool base = i >= first && i <= last && t.find('a') != std::string::npos;
      if (base && count < 0) expected.insert(expected.end(), static_cast<std::size_t>(-count), "new");
      expected.push_back(t);
      if (base && count > 0) expected.insert(expected.end(), static_cast<std::size_t>(count), "new");
    }

    test::Editor editor;
    AddLines(editor.state, texts);
    editor.state.command.echo = false;
    SetRange(editor.state, first, last);
    editor.state.command.text1 = "a";
    editor.state.command.text2 = "new";
    editor.state.command.number2 = count;
    RunNewLines(editor.state);
    // ASSERT stops at the first wrong round, which keeps one error from being reported up to 2000
    // times.
    ASSERT_EQ(Texts(editor.state), expected) << round;
    ASSERT_TRUE(Settled(editor.state)) << round;
  }
}

TEST(NewLines, NewLinesTakeTheDatasetOfTheirBaseLine) {
  test::Editor editor;
  AddLines(editor.state, {"p", "h", "p"}, {1, 0, 1});
  // With the hidden dataset current, h is the sole base line in range 1-3. Its two new lines take
  // dataset 0, and the second p moves from position 3 to 5 with its 1 intact.
  editor.state.command.currentDataset = 0;
  editor.state.command.echo = false;
  SetRange(editor.state, 1, 3);
  editor.state.command.number2 = 2;
  RunNewLines(editor.state);
  EXPECT_EQ(Texts(editor.state), (std::vector<std::string>{"p", "h", "", "", "p"}));
  EXPECT_EQ(Datasets(editor.state), (std::vector<int>{1, 0, 0, 0, 1}));
  EXPECT_TRUE(Settled(editor.state));
  EXPECT_EQ(editor.console.output, "");
}

TEST(NewLines, LargeCountStaysTogetherAfterItsBaseLine) {
  test::Editor editor;
  AddLines(editor.state, Numbered(50));
  editor.state.command.echo = false;
  SetRange(editor.state, 20, 20);
  editor.state.command.text2 = "new";
  editor.state.command.number2 = 5000;
  RunNewLines(editor.state);
  ASSERT_EQ(editor.state.LineCount(), 5050);
  EXPECT_TRUE(Settled(editor.state));
  EXPECT_EQ(editor.state.lines.Line(20).text, "line 20");
  for (int i = 21; i <= 5020; ++i) ASSERT_EQ(editor.state.lines.Line(i).text, "new") << i;
  EXPECT_EQ(editor.state.lines.Line(5021).text, "line 21");
  EXPECT_EQ(editor.state.lines.Line(5050).text, "line 50");
}

TEST(NewLines, TheLineLimit) {
  // 380 lines below the limit: 95 base lines x 4 reach it exactly, 100 x 4 exceed it.
  const int below = kMaxLines - 380;
  {
    test::Editor editor;
    AddLines(editor.state, Numbered(below));
    SetRange(editor.state, 1, 100);
    editor.state.command.number2 = 4;
    // NewLines returns true here too, since the helper asserts it: the limit is reported by the
    // message alone. The check covers the whole command, so 16000 + 400 lines adds none instead of
    // filling up the 380 left.
    RunNewLines(editor.state);
    EXPECT_EQ(editor.console.output, " total lines exceed 16380\n");
    EXPECT_EQ(editor.state.LineCount(), below);
    EXPECT_TRUE(Settled(editor.state));
    // The refused command still ends with modified set, although the line count is unchanged.
    EXPECT_TRUE(editor.state.command.modified);
  }
  {
    test::Editor editor;
    AddLines(editor.state, Numbered(below));
    editor.state.command.echo = false;
    // 95 x 4 = 380 lands exactly on the limit, which is still allowed.
    SetRange(editor.state, 1, 95);
    editor.state.command.number2 = 4;
    RunNewLines(editor.state);
    EXPECT_EQ(editor.console.output, "");
    EXPECT_EQ(editor.state.LineCount(), kMaxLines);
    EXPECT_TRUE(Settled(editor.state));
    EXPECT_EQ(editor.state.lines.Line(6).text, "line 2");
    EXPECT_EQ(editor.state.lines.Line(476).text, "line 96");
  }
  {
    // The largest count on an empty table is refused as well.
    test::Editor editor;
    SetRange(editor.state);
    // The limit applies to the size of the count, not its sign, and also on the path that has no
    // base line.
    editor.state.command.number2 = -32767;
    RunNewLines(editor.state);
    EXPECT_EQ(editor.console.output, " total lines exceed 16380\n");
    EXPECT_EQ(editor.state.LineCount(), 0);
  }
}

}  // namespace
}  // namespace tarnwick
