// The one-pass forms of the text helpers: a table of lines with the results
// they must give (one-byte, wider and kept-byte characters, tabs, lines at
// their capacity), then random lines against the plain step-by-step forms
// the library keeps beside them (namespace reference).
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "operations/between_lines.h"
#include "operations/between_lines_reference.h"
#include "selection/ranges.h"
#include "text/strings.h"
#include "text/strings_reference.h"
#include "text/text.h"

namespace tarnwick {
namespace {

const Char kE9 = ByteChar(0xE9);  // a byte kept as itself (one-byte locale, invalid UTF-8)

std::u32string Repeat(Char c, int n) { return std::u32string(static_cast<std::size_t>(n), c); }
std::u32string Blanks(int n) { return Repeat(U' ', n); }

// Alphabets small enough that occurrences overlap and form again: one of
// one-byte characters only (a kept byte among them), one with 2- and 4-byte
// characters.
const std::u32string kNarrowAlphabet = {U'a', U'b', U' ', U'\t', kE9};
const std::u32string kWideAlphabet = {U'a', U'\u0431', U' ', U'\t', U'\U0001F600', kE9};
// Lines of these are stored two bytes a character.
const std::u32string kTwoByteAlphabet = {U'a', U'\u0431', U' ', U'\t', U'\u00e9', kE9};

class RandomTexts {
 public:
  explicit RandomTexts(unsigned seed) : random_(seed) {}
  std::u32string Next(const std::u32string& alphabet, int maxLength) {
    std::uniform_int_distribution<int> length(0, maxLength);
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::u32string s(static_cast<std::size_t>(length(random_)), U' ');
    for (Char& c : s) c = alphabet[pick(random_)];
    return s;
  }
  int Number(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random_); }

 private:
  std::mt19937 random_;
};

TEST(FastPaths, MoveWithinLineInOnePass) {
  struct Case {
    const char* name;
    bool takes, replaces;
    std::u32string line;
    MovePlaces at;
    std::u32string expected;
  };
  const std::vector<Case> cases = {
      {"PP: in place of the anchor", true, true, U"ab cd", {3, 1, 1, 2}, U"abcd"},
      {"IP: after the anchor", true, false, U"ab cd", {3, 1, 1, 2}, U" abcd"},
      {"CP: copied after the anchor", false, false, U"ab cd", {3, 1, 1, 2}, U"ab abcd"},
      {"found after the anchor", true, true, U"x-yz", {2, 1, 3, 2}, U"xyz"},
      {"the anchor wins where they overlap", true, false, U"abcde", {2, 2, 1, 4}, U"bcabcde"},
      {"PP over the found text itself", true, true, U"abc", {1, 3, 1, 3}, U"abc"},
      {"an empty anchor", true, true, U"abcd", {3, 0, 1, 1}, U"bacd"},
      {"wide characters", true, true, U"\u0431\U0001F600 x", {3, 1, 1, 2}, U"\u0431\U0001F600x"},
      {"kept bytes",
       true,
       false,
       std::u32string{kE9, U'a', U' ', U'b'},
       {3, 1, 1, 1},
       std::u32string{U'a', U' ', kE9, U'b'}},
      {"a full line keeps its end when the match moves",
       true,
       false,
       Repeat(U'a', 150) + U" " + Repeat(U'b', 9),
       {151, 1, 1, 3},
       Repeat(U'a', 147) + U" aaa" + Repeat(U'b', 9)},
      {"a copy into a full line is cut at 160",
       false,
       false,
       Repeat(U'a', 159) + U"b",
       {1, 1, 159, 2},
       U"aab" + Repeat(U'a', 157)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LineText line(c.line);
    MoveWithinLine(c.takes, c.replaces, c.at, line);
    EXPECT_EQ(line.View(), TextView(c.expected));
  }

  RandomTexts texts(37);
  for (const std::u32string* alphabet : {&kNarrowAlphabet, &kWideAlphabet, &kTwoByteAlphabet}) {
    for (int round = 0; round < 20000; ++round) {
      std::u32string line = texts.Next(*alphabet, 160);
      if (line.empty()) line = U"a";
      const int length = static_cast<int>(line.size());
      MovePlaces at;
      at.anchorLength = texts.Number(0, std::min(4, length));
      at.anchor = texts.Number(1, length - at.anchorLength + 1);
      at.foundLength = texts.Number(1, std::min(8, length));
      at.found = texts.Number(1, length - at.foundLength + 1);
      const bool takes = texts.Number(0, 1) == 1;
      const bool replaces = takes && texts.Number(0, 1) == 1;
      LineText fast(line);
      LineText slow(line);
      MoveWithinLine(takes, replaces, at, fast);
      reference::MoveWithinLine(takes, replaces, at, slow);
      ASSERT_EQ(fast.View(), slow.View()) << round;
    }
  }
}

// A found text put beside or in place of the anchor of another line, in
// the target's own storage, against erasing and inserting; found texts of
// every width, so that some are stored narrower or wider than the target.
TEST(FastPaths, MoveBetweenLinesAsEraseAndInsert) {
  RandomTexts texts(39);
  const std::u32string* alphabets[] = {&kNarrowAlphabet, &kWideAlphabet, &kTwoByteAlphabet};
  for (const std::u32string* alphabet : alphabets) {
    for (int round = 0; round < 20000; ++round) {
      std::u32string sourceLine = texts.Next(*alphabet, 160);
      std::u32string targetLine = texts.Next(round % 3 == 0 ? *alphabets[round % 2] : *alphabet, 160);
      if (sourceLine.empty()) sourceLine = U"a";
      if (targetLine.empty()) targetLine = U"b";
      // Long found texts too, so that the target is cut at its capacity.
      MovePlaces at;
      at.foundLength = texts.Number(1, std::min(round % 4 == 0 ? 160 : 8, static_cast<int>(sourceLine.size())));
      at.found = texts.Number(1, static_cast<int>(sourceLine.size()) - at.foundLength + 1);
      at.anchorLength = texts.Number(1, std::min(4, static_cast<int>(targetLine.size())));
      at.anchor = texts.Number(1, static_cast<int>(targetLine.size()) - at.anchorLength + 1);
      const bool takes = texts.Number(0, 1) == 1;
      const bool replaces = takes && texts.Number(0, 1) == 1;
      const LineText foundText(LineText(sourceLine).Sub(at.found, at.foundLength));
      LineText fastSource(sourceLine), fastTarget(targetLine);
      LineText slowSource(sourceLine), slowTarget(targetLine);
      MoveBetweenLines(takes, replaces, at, foundText.View(), fastSource, fastTarget);
      reference::MoveBetweenLines(takes, replaces, at, foundText.View(), slowSource, slowTarget);
      ASSERT_EQ(fastSource.View(), slowSource.View()) << round;
      ASSERT_EQ(fastTarget.View(), slowTarget.View()) << round;
      ASSERT_EQ(fastTarget.Width(), slowTarget.Width()) << round;
    }
  }
}

// A text found in the window (the anchor of PP, IP and CP, text 1 of R and
// RA) by a finder made once, against the plain look at every column of the
// window.
TEST(FastPaths, WindowFinderAsTextPosWithin) {
  RandomTexts texts(41);
  for (const std::u32string* alphabet : {&kNarrowAlphabet, &kWideAlphabet, &kTwoByteAlphabet}) {
    for (int round = 0; round < 20000; ++round) {
      const LineText line(texts.Next(*alphabet, 160));
      // Anchors from every alphabet, so that some are wider than the line's storage.
      const Text anchor(texts.Next(round % 2 == 0 ? *alphabet : kWideAlphabet, round % 3 == 0 ? 1 : 3));
      const int window = texts.Number(1, 170);
      ASSERT_EQ(WindowFinder(anchor.View()).Column(line.View(), window),
                reference::TextPosWithin(anchor.View(), line.View(), window, window + kWindowColumns - 1))
          << round;
    }
  }
}

// Finding a text or a character, and replacing every one character by
// another, on the characters as the text stores them, against a plain look
// at every place.
TEST(FastPaths, FindAndReplaceAllOnStoredCharacters) {
  RandomTexts texts(43);
  for (const std::u32string* alphabet : {&kNarrowAlphabet, &kWideAlphabet, &kTwoByteAlphabet}) {
    for (int round = 0; round < 20000; ++round) {
      const std::u32string line = texts.Next(*alphabet, 160);
      const std::u32string pattern = texts.Next(*alphabet, 3);
      const std::size_t from = static_cast<std::size_t>(texts.Number(0, 5));
      const LineText text(line);
      const Text stored(pattern);
      std::size_t expected = line.find(pattern, from);
      if (expected == std::u32string::npos) expected = TextView::npos;
      // The pattern as a text stores it, and as four-byte values.
      ASSERT_EQ(text.View().find(stored.View(), from), expected) << round;
      ASSERT_EQ(text.View().find(TextView(pattern), from), expected) << round;
      if (!pattern.empty()) {
        std::size_t at = line.find(pattern[0], from);
        if (at == std::u32string::npos) at = TextView::npos;
        ASSERT_EQ(text.View().find(pattern[0], from), at) << round;
      }

      const Char a = (*alphabet)[static_cast<std::size_t>(texts.Number(0, static_cast<int>(alphabet->size()) - 1))];
      const Char b = (*alphabet)[static_cast<std::size_t>(texts.Number(0, static_cast<int>(alphabet->size()) - 1))];
      LineText fast(line);
      fast.ReplaceAll(a, b);
      std::u32string slow = line;
      for (Char& c : slow) c = c == a ? b : c;
      ASSERT_EQ(fast.View(), TextView(slow)) << round;
    }
  }
}

// The first place of a text in a range of columns, found from the marked
// places of its first character, against a look at every place: windows of
// every size (below and above a block of sixteen), patterns of one
// character repeated and of mixed ones, texts stored one, two and four bytes
// a character.
TEST(FastPaths, TextWithinColumnsByMarks) {
  RandomTexts texts(47);
  const std::u32string runAlphabet = {U' ', U' ', U' ', U'\t', U'a', U'\u0431', kE9};
  for (const std::u32string* alphabet : {&kNarrowAlphabet, &kWideAlphabet, &kTwoByteAlphabet, &runAlphabet}) {
    for (int round = 0; round < 20000; ++round) {
      const std::u32string line = texts.Next(*alphabet, round % 3 == 0 ? 40 : 160);
      std::u32string pattern = texts.Next(*alphabet, 4);
      if (round % 4 == 0 && !pattern.empty()) pattern = Repeat(pattern[0], texts.Number(1, 12));
      const int first = texts.Number(-3, 100);
      const int last = first + texts.Number(-2, 90);
      const LineText text(line);
      const Text stored(pattern);
      const int expected = reference::TextPosWithin(TextView(pattern), text.View(), first, last);
      ASSERT_EQ(TextPosWithin(stored.View(), text.View(), first, last), expected) << round;
      ASSERT_EQ(TextPosWithin(TextView(pattern), text.View(), first, last), expected) << round;
    }
  }
}

// Replacing as the step-by-step reference does: the texts as a text stores
// them (one byte a character where they fit) or as four-byte values, every
// other round.
void ExpectAsTheRule(const std::u32string& line, const std::u32string& oldText, const std::u32string& newText,
                     long limit, int round) {
  LineText fast(line);
  LineText slow(line);
  const Text oldStored(oldText), newStored(newText);
  const long n = round % 2 == 0 ? ReplaceFirstRepeatedly(newStored.View(), oldStored.View(), fast, limit)
                                : ReplaceFirstRepeatedly(newText, oldText, fast, limit);
  const long expected = reference::ReplaceFirstRepeatedly(newText, oldText, slow, limit);
  ASSERT_EQ(fast.View(), slow.View()) << round;
  ASSERT_EQ(n, expected) << round;

  // The same only where the old text stands in a range of columns.
  const int first = round % 97 - 3;
  const int last = first + round % 89 - 2;
  LineText within(line);
  LineText twoSteps(line);
  const bool shown = reference::TextPosWithin(oldText, twoSteps.View(), first, last) != 0;
  if (shown) reference::ReplaceFirstRepeatedly(newText, oldText, twoSteps, limit);
  ASSERT_EQ(ReplaceRepeatedlyWithin(newText, oldText, within, limit, first, last), shown) << round;
  ASSERT_EQ(within.View(), twoSteps.View()) << round;
  // And by a replacer made once for a command, from the texts as stored.
  LineText byReplacer(line);
  ASSERT_EQ(RepeatedReplacer(newStored.View(), oldStored.View()).Within(byReplacer, limit, first, last), shown)
      << round;
  ASSERT_EQ(byReplacer.View(), twoSteps.View()) << round;
}

TEST(FastPaths, RepeatedReplacementInOnePass) {
  struct Case {
    const char* name;
    std::u32string line, oldText, newText;
    long limit;
    std::u32string expected;
    long count;
  };
  const std::vector<Case> cases = {
      {"runs shrink to one", U"aaaa", U"aa", U"a", -1, U"a", 3},
      {"removed", U"abcabc", U"bc", U"", -1, U"aa", 2},
      {"formed by a removal", U"aabb", U"ab", U"", -1, U"", 2},
      {"formed with what precedes", U"abab", U"ab", U"ba", -1, U"bbaa", 3},
      {"cut short by the limit", U"aaaa", U"aa", U"a", 1, U"aaa", 1},
      {"absent", U"abc", U"x", U"", -1, U"abc", 0},
      {"empty old text", U"abc", U"", U"", -1, U"abc", 0},
      {"blank runs", U"a   b  c    d", U"  ", U" ", -1, U"a b c d", 6},
      {"wide runs", U"\u0431\u0431\u0431\u0431x", U"\u0431\u0431", U"\u0431", -1, U"\u0431x", 3},
      {"wide line, narrow texts", U"\u0431  \U0001F600   a", U"  ", U" ", -1, U"\u0431 \U0001F600 a", 3},
      {"narrow line, wide old text", U"abc", U"\u0431", U"", -1, U"abc", 0},
      {"wide new text", U"xaax", U"aa", U"\u0431", -1, U"x\u0431x", 1},
      {"kept bytes", std::u32string{kE9, kE9, U'x', kE9}, std::u32string{kE9, U'x'}, U"y", -1,
       std::u32string{kE9, U'y', kE9}, 1},
      {"a full line", Repeat(U'a', 160), U"aa", U"a", -1, U"a", 159},
      {"a full wide line", Blanks(80) + Repeat(U'\u0431', 80), U"  ", U" ", -1, U" " + Repeat(U'\u0431', 80), 79},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LineText line(c.line);
    EXPECT_EQ(ReplaceFirstRepeatedly(c.newText, c.oldText, line, c.limit), c.count);
    EXPECT_EQ(line.View(), TextView(c.expected));
  }

  RandomTexts texts(17);
  for (const std::u32string* alphabet : {&kNarrowAlphabet, &kWideAlphabet, &kTwoByteAlphabet}) {
    for (int round = 0; round < 20000; ++round) {
      const std::u32string line = texts.Next(*alphabet, 160);
      const std::u32string oldText = texts.Next(*alphabet, 4);
      std::u32string newText = texts.Next(*alphabet, static_cast<int>(oldText.size()));
      // A few limits cut the replacements short, as the bound on RA does; a
      // text replaced by itself would go on for ever without one.
      long limit = round % 7 == 0 ? texts.Number(1, 5) : -1;
      if (newText == oldText) limit = texts.Number(1, 5);
      ExpectAsTheRule(line, oldText, newText, limit, round);
    }
  }
  // Lines mostly of blanks, whose runs reach across blocks and words, and
  // runs of blanks of up to twenty shortened, mostly by one.
  for (const std::u32string& alphabet : {std::u32string(U"    a"), std::u32string(U"    \u0431")}) {
    for (int round = 0; round < 20000; ++round) {
      const std::u32string line = texts.Next(alphabet, 160);
      const int m = texts.Number(1, 20);
      const int k = round % 3 == 0 ? texts.Number(0, m - 1) : m - 1;
      ExpectAsTheRule(line, Blanks(m), Blanks(k), round % 11 == 0 ? texts.Number(1, 40) : -1, round);
    }
  }
}

// Runs of one character shortened (blanks by fewer blanks), on lines rich
// in that character, some cut short by a limit.
TEST(FastPaths, RunsShortenedInOnePass) {
  RandomTexts texts(19);
  const std::u32string runAlphabets[] = {U"  a", U"\u0431\u0431 ", U"\U0001F600\U0001F600x",
                                         std::u32string{kE9, kE9, U'a'}};
  for (const std::u32string& alphabet : runAlphabets) {
    for (int round = 0; round < 5000; ++round) {
      const std::u32string line = texts.Next(alphabet, 160);
      const int m = texts.Number(1, 5);
      const std::u32string oldText = Repeat(alphabet[0], m);
      const std::u32string newText = Repeat(alphabet[0], texts.Number(0, m - 1));
      const long limit = round % 5 == 0 ? texts.Number(1, 20) : -1;
      ExpectAsTheRule(line, oldText, newText, limit, round);
    }
  }
  // And on working texts up to their 255 characters, whose runs are found
  // in blocks that reach the last one.
  for (const std::u32string& alphabet : runAlphabets) {
    for (int round = 0; round < 1000; ++round) {
      const std::u32string line = texts.Next(alphabet, kMaxText);
      const int m = texts.Number(1, 5);
      Text fast(line);
      Text slow(line);
      const long n = ReplaceFirstRepeatedly(Repeat(alphabet[0], m - 1), Repeat(alphabet[0], m), fast, -1);
      const long expected =
          reference::ReplaceFirstRepeatedly(Repeat(alphabet[0], m - 1), Repeat(alphabet[0], m), slow, -1);
      ASSERT_EQ(fast.View(), slow.View()) << round;
      ASSERT_EQ(n, expected) << round;
    }
  }
}

TEST(FastPaths, TabExpansionInOnePass) {
  struct Case {
    const char* name;
    std::u32string line;
    int width;
    std::u32string expected;
  };
  const std::vector<Case> cases = {
      {"narrow", U"a\tb\t\tc", 4, U"a   b       c"},
      {"wide before a tab", U"\u0431\tx", 8, U"\u0431" + Blanks(7) + U"x"},
      {"four-byte characters", U"\U0001F600\U0001F600\t\U0001F600", 3, U"\U0001F600\U0001F600 \U0001F600"},
      {"kept byte", std::u32string{kE9, U'\t', U'z'}, 8, std::u32string{kE9} + Blanks(7) + U"z"},
      {"a tab in the last column of a stop", U"1234567\tb", 8, U"1234567 b"},
      {"width 0 counts as 1", U"\u0431\t\t\u0431", 0, U"\u0431  \u0431"},
      {"wide, cut at 160", Repeat(U'\u0431', 150) + U"\tz\t", 7, Repeat(U'\u0431', 150) + Blanks(4) + U"z" + Blanks(5)},
      {"a tab at 160 that cannot expand", Repeat(U'a', 159) + U"\t", 8, Repeat(U'a', 159) + U" "},
      {"no tab", U"\u0431  b", 8, U"\u0431  b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LineText line(c.line);
    ExpandTabs(line, c.width);
    EXPECT_EQ(line.View(), TextView(c.expected));
  }

  RandomTexts texts(29);
  for (const std::u32string* alphabet : {&kNarrowAlphabet, &kWideAlphabet, &kTwoByteAlphabet}) {
    for (int round = 0; round < 20000; ++round) {
      const std::u32string line = texts.Next(*alphabet, 160);
      const int width = texts.Number(-1, 40);
      LineText fast(line);
      LineText slow(line);
      ExpandTabs(fast, width);
      reference::ExpandTabs(slow, width);
      ASSERT_EQ(fast.View(), slow.View()) << round << " width " << width;
      Text wideFast(line);
      Text wideSlow(line);
      ExpandTabs(wideFast, width);
      reference::ExpandTabs(wideSlow, width);
      ASSERT_EQ(wideFast.View(), wideSlow.View()) << round << " width " << width;

      // The same only where a tab stands in the columns first to last.
      const int first = texts.Number(-3, 100);
      const int last = first + texts.Number(-2, 90);
      LineText within(line);
      LineText twoSteps(line);
      const bool shown = reference::TextPosWithin("\t", twoSteps.View(), first, last) != 0;
      if (shown) reference::ExpandTabs(twoSteps, width);
      ASSERT_EQ(ExpandTabsWithin(within, width, first, last), shown) << round << " width " << width;
      ASSERT_EQ(within.View(), twoSteps.View()) << round << " width " << width;
    }
  }
}

TEST(FastPaths, BlankCellsInOnePass) {
  struct Case {
    const char* name;
    std::u32string line;
    int width;
    std::u32string expected;
  };
  const std::vector<Case> cases = {
      {"leading cell", U"    a", 4, U"\ta"},
      {"two cells", Blanks(8), 4, U"\t\t"},
      {"a cell that is not all blanks", U"a       b", 4, U"a   \tb"},
      {"the part after the last cell stays", U"ab      ", 3, U"ab \t  "},
      {"width 1: not the last character", U" a ", 1, U"\ta "},
      {"wide cells", U"\u0431\u0431      x", 2, U"\u0431\u0431\t\t\tx"},
      {"kept bytes", std::u32string{kE9, U' ', U' ', U' ', U' ', kE9}, 2, std::u32string{kE9, U' ', U'\t', U' ', kE9}},
      {"a full line", Blanks(160), 8, Repeat(U'\t', 20)},
      {"nothing to compress", U"a\u0431c", 2, U"a\u0431c"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LineText line(c.line);
    CompressBlankCells(line, c.width);
    EXPECT_EQ(line.View(), TextView(c.expected));
  }

  RandomTexts texts(31);
  const std::u32string blankHeavy = {U' ', U' ', U' ', U'a', U'\u0431', kE9};
  const std::u32string blankHeavyWide = {U' ', U' ', U' ', U'a', U'\U0001F600', kE9};
  for (const std::u32string* alphabet : {&kNarrowAlphabet, &blankHeavy, &blankHeavyWide}) {
    for (int round = 0; round < 20000; ++round) {
      const std::u32string line = texts.Next(*alphabet, 160);
      int width = texts.Number(1, 31);
      if (round % 50 == 0) width = 32;  // the widest power of two, half a word
      LineText fast(line);
      LineText slow(line);
      CompressBlankCells(fast, width);
      reference::CompressBlankCells(slow, width);
      ASSERT_EQ(fast.View(), slow.View()) << round << " width " << width;

      // The same only where width blanks stand in the columns first to last.
      const int first = texts.Number(-3, 100);
      const int last = first + texts.Number(-2, 90);
      LineText within(line);
      LineText twoSteps(line);
      const bool shown = reference::TextPosWithin(Blanks(width), twoSteps.View(), first, last) != 0;
      if (shown) reference::CompressBlankCells(twoSteps, width);
      ASSERT_EQ(CompressBlankCellsWithin(within, width, first, last), shown) << round << " width " << width;
      ASSERT_EQ(within.View(), twoSteps.View()) << round << " width " << width;
    }
  }
}

}  // namespace
}  // namespace tarnwick
