#include "platform/underwrite.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/memory_console.h"
#include "tests/test_support.h"

namespace tarnwick {
namespace {

std::string RunEditor(MemoryConsole& console, std::string_view label, std::string_view start,
                      const std::vector<std::string>& replies) {
  for (const std::string& reply : replies) console.lines.push_back(reply);
  FileName field(start);
  UnderwriteField(console, label, field);
  return field.Str();
}

TEST(UnderwriteField, CorrectionsGiveTheExpectedField) {
  struct Case {
    const char* field;
    std::vector<std::string> replies;  // the final empty reply accepts
    const char* result;
  };
  const std::vector<Case> cases = {
      {"ABCDEF", {""}, "ABCDEF"},
      {"ABCDEF", {"  **", ""}, "AB EF"},
      {"ABCDEF", {"    **", ""}, "ABCD"},
      {"ABCDEF", {"**", ""}, "CDEF"},
      {"ABCDEF", {"X  ", ""}, "X DEF"},
      {"ABC", {"ABCDEFG", ""}, "ABCDEFG"},
      {"ABC", {"   DE", ""}, "ABCDE"},
      {"OLDNAME.TXT", {"NEW.DOC", ""}, "NEW.DOC"},
      // The rule needs a longer field and a period fourth from the end.
      {"NEW.DOC", {"OLD.TXT", ""}, "OLD.TXT"},
      {"OLDNAME.TXT", {"NEWTXT", ""}, "NEWTXTE.TXT"},
      // A field blanked out entirely comes back as it started.
      {"ABCDEF", {"      ", ""}, "ABCDEF"},
      {"ABCDEF", {"         ", ""}, "ABCDEF"},
      {"ABCDEF", {"******", ""}, "ABCDEF"},
      {"ABCDEF", {"*"}, "*"},
      {"ABCDEF", {"q"}, "Q"},
      {"ABCDEF", {"h"}, "H"},
      {"ABCDEF", {"Q"}, "Q"},
      // Later passes work on what the earlier ones left.
      {"ABCDEF", {"**", "X", ""}, "XDEF"},
      {"ABCDEF", {"******", "**", ""}, "CDEF"},
      {"ABCDEF", {"  **", " *", ""}, "A EF"},
      {"ABCDEF", {"Z", "q"}, "Q"},
  };
  for (const Case& c : cases) {
    MemoryConsole console;
    EXPECT_EQ(RunEditor(console, "enter filename", c.field, c.replies), c.result)
        << "field " << c.field << ", first reply '" << c.replies.front() << "'";
    EXPECT_TRUE(console.lines.empty()) << "field " << c.field << " ended early";
  }
}

TEST(UnderwriteField, FirstTypedCharacterStandsUnderTheField) {
  MemoryConsole console;
  EXPECT_EQ(RunEditor(console, "name", "AB", {"X", ""}), "XB");
  const std::string expected =
      "\n"
      " Underwrite with changes or press Enter to accept.\n"
      "\n"
      " name > AB\n"
      "      > X\n"
      "\n"
      " name > XB (press Enter if ok)\n"
      "      > \n";
  EXPECT_EQ(console.output, expected);
}

TEST(UnderwriteField, EmptyLabelStillGivesAnInputPrompt) {
  MemoryConsole console;
  EXPECT_EQ(RunEditor(console, "", "AB", {""}), "AB");
  EXPECT_EQ(console.output, "\n Underwrite with changes or press Enter to accept.\n\n  > AB\n   > \n");
}

TEST(UnderwriteField, HintsAppearBeforePassesThreeFiveAndSeven) {
  const std::string asterisks = " (use asterisks (*) to blank-out, delete, collapse, and shorten)\n";
  const std::string restore = " (fill the entire field with spaces to restore the original text)\n";
  MemoryConsole console;
  // Nine passes: eight corrections that keep the field, then Enter.
  std::vector<std::string> replies(8, "A");
  replies.push_back("");
  EXPECT_EQ(RunEditor(console, "f", "AB", replies), "AB");

  std::string expected = "\n Underwrite with changes or press Enter to accept.\n";
  for (int pass = 1; pass <= 9; ++pass) {
    if (pass == 3 || pass == 5 || pass == 7) {
      expected += "\n" + asterisks;
      if (pass >= 5) expected += restore;
    }
    expected += "\n f > AB";
    if (pass > 1) expected += " (press Enter if ok)";
    expected += "\n   > ";
    expected += pass <= 8 ? "A\n" : "\n";
  }
  EXPECT_EQ(console.output, expected);
}

TEST(UnderwriteField, LongLabelIsCutAndRepliesAreReadUpTo127Characters) {
  MemoryConsole console;
  const std::string label(80, 'L');
  const std::string reply(200, 'x');
  EXPECT_EQ(RunEditor(console, label, "A", {reply, ""}), std::string(127, 'x'));
  EXPECT_NE(console.output.find(" " + std::string(63, 'L') + " > A\n"), std::string::npos);
  EXPECT_EQ(console.output.find(std::string(64, 'L')), std::string::npos);
  EXPECT_NE(console.output.find(" " + std::string(63, ' ') + " > "), std::string::npos);
}

// In a UTF-8 locale a reply character stands over the field's characters
// in the cells it was typed in: under either half of a wide character it
// replaces that character, a wide character typed over two narrow ones
// replaces both, an accent goes with its letter. The file-name rule pads
// the reply to the cells the field takes.
TEST(UnderwriteField, RepliesStandOverTheCellsAbove) {
  test::Utf8Locale locale;
  if (!locale.ok()) GTEST_SKIP() << "no C.UTF-8 locale";
  struct Case {
    const char* field;
    std::string reply;
    const char* result;
  };
  const std::vector<Case> cases = {
      {"中文.txt", "X", "X文.txt"},  {"中文.txt", " X", "X文.txt"},    {"中文.txt", "XY", "XY文.txt"},
      {"中文.txt", "X ", "X文.txt"}, {"中文.txt", "**", "文.txt"},     {"中文.txt", "  *", "中 .txt"},
      {"ab.txt", "中", "中.txt"},    {"ab.txt", " 中", "a中txt"},      {"e\u0301.txt", "X", "X.txt"},
      {"abc", "   中", "abc中"},     {"中文.txt", "ab.doc", "ab.doc"},
  };
  for (const Case& c : cases) {
    test::Utf8Console console;
    console.lines = {c.reply, ""};
    FileName field;
    AssignDecoded(field, c.field, Charset::kUtf8);
    UnderwriteField(console, "enter filename", field);
    EXPECT_EQ(field.Str(), c.result) << "field " << c.field << ", reply '" << c.reply << "'";
  }
}

}  // namespace
}  // namespace tarnwick
