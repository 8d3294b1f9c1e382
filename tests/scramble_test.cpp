// ENC and DEC: the scrambling shift, its inverse, and the command over lines.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "state/command_codes.h"
#include "state/state.h"
#include "operations/scramble.h"
#include "operations/scramble_reference.h"
#include "platform/memory_console.h"
#include "tests/test_support.h"

namespace tarnwick {
namespace {

using namespace code;  // command codes by name

using test::AddLines;
using test::Listed;
using test::kRuler;
using test::Settled;
using test::Texts;
using test::Row;

TEST(Scramble, ShiftsVisibleCharactersByPosition) {
  struct Case {
    std::string text;
    int length;
    bool reverse;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"~", 0, false, "!"},     // wraps from 126 to 33
      {"!", 0, true, "~"},      // and back
      {"!!", 0, false, "\"}"},  // even position steps down past 33
      {"}", 0, true, "|"},
      {"aaaaaaaa", 0, false, "b_d]f[a`"},  // position 7 (k = 0) unchanged
      {"aaaaaaaa", 0, true, "`c^e\\gab"},
      {"aaaaa", 3, false, "b_daa"},    // only the first three positions
      {"aaa", 10, false, "b_d"},       // a length beyond the text: the whole text
      {"a b\tc", 0, false, "b e\th"},  // blanks and tabs stay
      {"\x7f\x80\xff", 0, false, "\x7f\x80\xff"},
      {"", 0, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Text t(c.text);
    if (c.reverse)
      Unscramble(t, c.length);
    else
      Scramble(t, c.length);
    EXPECT_EQ(t.Str(), c.expected);
  }
}

TEST(Scramble, UnscrambleRestoresWhatScrambleChanged) {
  std::mt19937 random(1234);
  std::uniform_int_distribution<int> byte(0, 255), size(0, 160);
  for (int round = 0; round < 500; ++round) {
    std::string original(static_cast<std::size_t>(size(random)), ' ');
    for (char& ch : original) ch = static_cast<char>(byte(random));
    std::uniform_int_distribution<int> lengths(0, static_cast<int>(original.size()) + 5);
    const int length = lengths(random);
    Text t(original);
    Scramble(t, length);
    ASSERT_EQ(t.Length(), static_cast<int>(original.size()));
    for (int i = 1; i <= t.Length(); ++i) {
      const unsigned char was = static_cast<unsigned char>(original[static_cast<std::size_t>(i - 1)]);
      if (was < 33 || was > 126 || i % kScramblePeriod == 0) {
        ASSERT_EQ(t.At(i), ByteChar(was)) << i;
      }
    }
    Unscramble(t, length);
    ASSERT_EQ(t.Str(), original);
  }
  // A shorter length restores only the leading positions.
  Text t = "abcdefghij";
  Scramble(t, 0);
  const std::string scrambled = t.Str();
  Unscramble(t, 4);
  EXPECT_EQ(t.Str(), "abcd" + scrambled.substr(4));
}

TEST(Scramble, TableGivesTheRuleInEveryStorageWidth) {
  std::mt19937 random(99);
  // Printable ASCII most of the time, then blanks, controls, kept bytes,
  // letters stored in two bytes (some whose low byte is printable ASCII, some
  // at 0x8000 and beyond) and characters stored in four.
  const std::vector<Char> others = {' ',  '\t', 0,    31,        127,       ByteChar(0x80), ByteChar(0xFF),
                                    U'ä', U'Ж', U'€', U'\u0121', U'\u017e', U'\uff21',      U'\U0001F600'};
  std::uniform_int_distribution<int> pick(0, 99), printable(32, 127), size(0, kMaxText);
  std::uniform_int_distribution<std::size_t> other(0, others.size() - 1);
  for (int round = 0; round < 3000; ++round) {
    const int widest = round % 3;  // 0: bytes only, 1: up to two bytes, 2: up to four
    std::u32string chars(static_cast<std::size_t>(size(random)), U' ');
    for (Char& c : chars) {
      c = pick(random) < 80 ? static_cast<Char>(printable(random)) : others[other(random)];
      if (StorageWidth(c) > (widest == 0 ? 1 : widest == 1 ? 2 : 4)) c = '#';
    }
    std::uniform_int_distribution<int> lengths(0, static_cast<int>(chars.size()) + 5);
    const int length = lengths(random);
    const bool reverse = round % 2 == 1;
    Text fast(chars), rule(chars);
    ASSERT_EQ(fast.View(), TextView(chars));
    if (reverse) {
      Unscramble(fast, length);
      reference::Unscramble(rule, length);
    } else {
      Scramble(fast, length);
      reference::Scramble(rule, length);
    }
    ASSERT_EQ(fast.View(), rule.View()) << round;
    ASSERT_EQ(fast.Width(), Text(chars).Width()) << round;  // no storage width changes
  }
}

TEST(ScrambleLines, EncodeThenDecodeListsAndRestores) {
  test::Editor editor;
  const std::vector<std::string> original = {"hello world", "abc", "xyz abc", "~~~"};
  AddLines(editor.state, original, {1, 1, 0, 1});
  editor.state.command.echo = false;  // the scrambled lines are listed whatever echo says

  editor.state.command.firstLine = 1;
  editor.state.command.lastLine = 3;
  ScrambleLines(editor.state, Row(kENC));
  Text first = "hello world", second = "abc";
  Scramble(first, 0);
  Scramble(second, 0);
  EXPECT_EQ(editor.console.output, Listed(1, first.Str()) + Listed(2, second.Str()) + kRuler);
  EXPECT_EQ(Texts(editor.state), (std::vector<std::string>{first.Str(), second.Str(), "xyz abc", "~~~"}));
  EXPECT_TRUE(editor.state.command.modified);
  EXPECT_TRUE(Settled(editor.state));

  ResetCommandRecord(editor.state.command);
  editor.console.output.clear();
  editor.state.command.firstLine = 1;
  editor.state.command.lastLine = 3;
  ScrambleLines(editor.state, Row(kDEC));
  EXPECT_EQ(Texts(editor.state), original);
  EXPECT_EQ(editor.console.output, Listed(1, "hello world") + Listed(2, "abc") + kRuler);
}

TEST(ScrambleLines, FilterAndLengthLimitTheChange) {
  test::Editor editor;
  AddLines(editor.state, {"aaaaaa", "xaaaaa", "aaaaaa"});
  editor.state.command.firstLine = 0;
  editor.state.command.lastLine = 3;
  editor.state.command.text1 = "x";
  editor.state.command.number3 = 2;
  ScrambleLines(editor.state, Row(kENC));
  EXPECT_EQ(Texts(editor.state), (std::vector<std::string>{"aaaaaa", "y_aaaa", "aaaaaa"}));
  EXPECT_EQ(editor.console.output, Listed(2, "y_aaaa") + kRuler);

  // Nothing selected: nothing changes, the ruler alone; an empty table is no different.
  ResetCommandRecord(editor.state.command);
  editor.state.command.modified = false;
  editor.console.output.clear();
  editor.state.command.lastLine = 3;
  editor.state.command.text1 = "none";
  ScrambleLines(editor.state, Row(kDEC));
  EXPECT_EQ(editor.console.output, kRuler);
  EXPECT_FALSE(editor.state.command.modified);

  editor.state.lines.Clear();
  editor.console.output.clear();
  editor.state.command.lastLine = 0;
  editor.state.command.text1.Clear();
  ScrambleLines(editor.state, Row(kDEC));
  EXPECT_EQ(editor.console.output, kRuler);
}

}  // namespace
}  // namespace tarnwick
