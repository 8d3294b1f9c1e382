// Screen cells: the cells a character takes, the measure of a shown line
// against its plain reference on random lines, and the characters of a line
// under the cells a text was typed in. The widths beyond ASCII are the C
// library's, in C.UTF-8.
#include "text/cells.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "tests/test_support.h"
#include "text/cells_reference.h"

namespace tarnwick {
namespace {

using test::Utf8Locale;

const Char kKept = ByteChar(0xE9);  // a byte that is no UTF-8, kept as itself

TEST(Cells, WhatACharacterTakes) {
  Utf8Locale locale;
  if (!locale.ok()) GTEST_SKIP() << "no C.UTF-8 locale";
  struct Case {
    const char* what;
    Char c;
    int at;  // the screen cell it begins at
    int utf8, bytes, shownAsSign;
  };
  const std::vector<Case> cases = {
      {"a letter", U'a', 6, 1, 1, 1},
      {"a control character", 0x01, 6, 1, 1, 1},
      {"a carriage return", U'\r', 6, 1, 1, 1},
      {"a tab at the listing's first text cell", U'\t', 6, 2, 2, 1},
      {"a tab on a tab stop", U'\t', 8, 8, 8, 1},
      {"a tab one before a stop", U'\t', 15, 1, 1, 1},
      {"a tab after the prompt", U'\t', 1, 7, 7, 1},
      {"a wide CJK character", U'\u4E2D', 6, 2, 1, 2},
      {"an emoji", U'\U0001F600', 6, 2, 1, 2},
      {"a combining accent", U'\u0301', 6, 0, 1, 0},
      {"a precomposed accent", U'\u00E9', 6, 1, 1, 1},
      {"a Cyrillic letter", U'\u0436', 6, 1, 1, 1},
      {"a Deseret letter", U'\U00010428', 6, 1, 1, 1},
      {"the not sign of LH", U'\u00AC', 6, 1, 1, 1},
      {"an unassigned character", U'\u0378', 6, 1, 1, 1},
      {"a kept byte", kKept, 6, 1, 1, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CellsAt(c.c, c.at, Charset::kUtf8), c.utf8) << c.what;
    EXPECT_EQ(CellsAt(c.c, c.at, Charset::kBytes), c.bytes) << c.what;
    EXPECT_EQ(CellsAt(c.c, c.at, Charset::kUtf8, TabCells::kOne), c.shownAsSign) << c.what;
  }
}

TEST(Cells, CellsTakenAsTheReferenceMeasures) {
  Utf8Locale locale;
  if (!locale.ok()) GTEST_SKIP() << "no C.UTF-8 locale";
  // One alphabet of one-byte characters, whose lines are stored one byte a
  // character, and one with wide, combining and four-byte characters.
  const std::u32string narrow = {U'a', U' ', U'\t', U'\r', kKept};
  const std::u32string wide = {U'a', U'\t', U'\u4E2D', U'\u0301', U'\U0001F600', U'\u0436', kKept};
  // Lines stored two bytes a character, mostly of characters that take one
  // cell, with those at the edges of the ranges measured eight at a time.
  const std::u32string pairs = {U'a',      U'\t',     U'\u0436', U'\u00e9', U'\u0436', U'\u00e9', U'\u0436', U'\u00e9',
                                U'\u0436', U'\u00e9', U'\u0436', U'\u00e9', U'\u0436', U'\u00e9', U'\u0436', U'\u00e9',
                                U'\u0436', U'\u00e9', U'\u0436', U'\u00e9', U'b',      U'\u0436', U'\u00e9', U'\u0436',
                                U'\u00e9', U'\u0436', U'\u00e9', U'c',      U'\u0436', U'\u00e9', U'\u0436', U'\u00e9',
                                U'\u009f', U'\u00a0', U'\u00ad', U'\u02ff', U'\u0300', U'\u036f', U'\u0370', U'\u0378',
                                U'\u0482', U'\u0483', U'\u0489', U'\u048a', U'\u052f', U'\u0530', U'\u4E2D', kKept};
  std::mt19937 random(7);
  for (int round = 0; round < 6000; ++round) {
    const std::u32string& alphabet = round % 3 == 0 ? narrow : round % 3 == 1 ? wide : pairs;
    std::u32string chars(std::uniform_int_distribution<std::size_t>(0, 80)(random), U' ');
    for (Char& c : chars) c = alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(random)];
    const LineText line(TextView{chars});
    const int at = std::uniform_int_distribution<int>(0, 20)(random);
    for (const Charset charset : {Charset::kUtf8, Charset::kBytes}) {
      for (const TabCells tabs : {TabCells::kExpanded, TabCells::kOne}) {
        ASSERT_EQ(CellsTaken(line.View(), at, charset, tabs), reference::CellsTaken(line.View(), at, charset, tabs))
            << "round " << round << ", width " << line.Width();
      }
    }
  }
}

// The columns a text typed over relative cells first..last of a line's
// listing stands over: wide characters under either cell, tabs under any
// cell of their expansion, an accent with its letter; beyond the line's end
// and left of the window a cell is a column.
TEST(Cells, ColumnsUnderTypedCells) {
  Utf8Locale locale;
  if (!locale.ok()) GTEST_SKIP() << "no C.UTF-8 locale";
  struct Case {
    const char* what;
    std::u32string line;
    int window, first, last;
    ColumnSpan expected;
    Charset charset = Charset::kUtf8;
  };
  const std::u32string cjk = U"中文字符测试 88";            // cells 1-12, a blank in 13, 8 in 14 and 15
  const std::u32string emoji = U"Emoji \U0001F600 here 5";  // the emoji in cells 7-8
  const std::u32string accent = U"e\u0301x";
  const std::u32string tabs = U"echo\t\t7/tcp";  // tabs in cells 5-10 and 11-18
  const std::vector<Case> cases = {
      {"both cells of a wide character", cjk, 1, 1, 2, {1, 1}},
      {"its first cell", cjk, 1, 1, 1, {1, 1}},
      {"its second cell", cjk, 1, 2, 2, {1, 1}},
      {"halves of two", cjk, 1, 2, 3, {1, 2}},
      {"behind six wide characters", cjk, 1, 14, 15, {8, 2}},
      {"the last character and beyond", cjk, 1, 15, 16, {9, 2}},
      {"beyond the end, a cell a column", cjk, 1, 17, 18, {11, 2}},
      {"nothing, before the character shown", cjk, 1, 4, 3, {2, 0}},
      {"left of the window", cjk, 1, 0, 1, {0, 2}},
      {"from window column 3", cjk, 3, 1, 3, {3, 2}},
      {"left of window column 3", cjk, 3, 0, 0, {2, 1}},
      {"a word behind an emoji", emoji, 1, 10, 13, {9, 4}},
      {"the emoji", emoji, 1, 8, 8, {7, 1}},
      {"the letter with its accent", accent, 1, 1, 1, {1, 2}},
      {"behind the accent", accent, 1, 2, 2, {3, 1}},
      {"nothing, behind the accent", accent, 1, 2, 1, {3, 0}},
      {"an accent at the start stands with the next character", U"\u0301ab", 1, 1, 1, {1, 2}},
      {"a line of an accent alone takes no cell", U"\u0301", 1, 1, 1, {2, 1}},
      {"inside the first tab", tabs, 1, 7, 7, {5, 1}},
      {"both tabs", tabs, 1, 10, 11, {5, 2}},
      {"the 7 in screen cell 24", tabs, 1, 19, 19, {7, 1}},
      {"a kept byte", U"a" + std::u32string(1, kKept) + U"b", 1, 2, 2, {2, 1}},
      {"in bytes every character one cell", cjk, 1, 2, 2, {2, 1}, Charset::kBytes},
      {"in bytes a tab still to its stop", tabs, 1, 19, 19, {7, 1}, Charset::kBytes},
  };
  for (const Case& c : cases) {
    const LineText line(TextView{c.line});
    const ColumnSpan got = ListedCells(line.View(), c.window, c.charset).ColumnsUnder(c.first, c.last);
    EXPECT_EQ(got.first, c.expected.first) << c.what;
    EXPECT_EQ(got.count, c.expected.count) << c.what;
    // Laid out only as far as the cells asked about: the same columns.
    const ColumnSpan near =
        ListedCells(line.View(), c.window, c.charset, std::max(c.first, c.last)).ColumnsUnder(c.first, c.last);
    EXPECT_EQ(near.first, c.expected.first) << c.what << ", laid out up to the cells asked about";
    EXPECT_EQ(near.count, c.expected.count) << c.what << ", laid out up to the cells asked about";
  }
}

// A line laid out only as far as a typed text reaches gives the columns and
// the spans the whole line does, for random lines and typed cells.
TEST(Cells, LaidOutAsFarAsTheTextReaches) {
  Utf8Locale locale;
  if (!locale.ok()) GTEST_SKIP() << "no C.UTF-8 locale";
  const std::u32string alphabet = {U'a', U'\t', U'\u4E2D', U'\u0301', U'\U0001F600', kKept};
  std::mt19937 random(11);
  const auto number = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  for (int round = 0; round < 4000; ++round) {
    std::u32string chars(static_cast<std::size_t>(number(0, 40)), U' ');
    for (Char& c : chars) c = alphabet[static_cast<std::size_t>(number(0, static_cast<int>(alphabet.size()) - 1))];
    const LineText line(TextView{chars});
    const int window = number(1, 5);
    const int first = number(-2, 60);
    const int last = first + number(-1, 8);
    const ListedCells whole(line.View(), window, Charset::kUtf8);
    const ListedCells near(line.View(), window, Charset::kUtf8, std::max(first, last));
    const ColumnSpan a = whole.ColumnsUnder(first, last), b = near.ColumnsUnder(first, last);
    ASSERT_EQ(a.first, b.first) << "round " << round;
    ASSERT_EQ(a.count, b.count) << "round " << round;
    for (int column = a.first; column < a.first + a.count; ++column) {
      ASSERT_EQ(whole.SpanOf(column).first, near.SpanOf(column).first) << "round " << round << ", column " << column;
      ASSERT_EQ(whole.SpanOf(column).last, near.SpanOf(column).last) << "round " << round << ", column " << column;
    }
  }
}

TEST(Cells, FitCellsCutsWholeCharactersAndFills) {
  Utf8Locale locale;
  if (!locale.ok()) GTEST_SKIP() << "no C.UTF-8 locale";
  struct Case {
    std::u32string text;
    int at, cells;
    std::u32string expected;
  };
  const std::vector<Case> cases = {
      {U"ab", 6, 4, U"ab  "},  {U"abcde", 6, 3, U"abc"},
      {U"a中b", 6, 2, U"a "},                                    // the wide character does not fit half
      {U"a中b", 6, 3, U"a中"}, {U"e\u0301x", 6, 1, U"e\u0301"},  // the accent goes with its letter
      {U"\tx", 6, 2, U"\t"},                                     // the tab from cell 6 takes two
      {U"\tx", 7, 2, U"\tx"},  {U"", 6, 2, U"  "},
  };
  for (const Case& c : cases) {
    Text text(TextView{c.text});
    FitCells(text, c.at, c.cells, Charset::kUtf8);
    EXPECT_EQ(text.View(), TextView{c.expected}) << c.at << " " << c.cells;
  }
}

}  // namespace
}  // namespace tarnwick
