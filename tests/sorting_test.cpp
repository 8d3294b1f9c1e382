// SD, SDE and SDX, and the line-table sort they share with NL.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "state/command_codes.h"
#include "state/program_exit.h"
#include "state/state.h"
#include "operations/sorting.h"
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

const std::string kNotContiguous = " line numbers are not contiguous (combine primary or use subset mode)\n";

// What ParseSortKey leaves for the sort.
void SetSort(EditorState& state, int start = 1, int length = 160, bool descending = false) {
  state.sort.sortKeyStart = start;
  state.sort.sortKeyLength = length;
  state.sort.sortDescending = descending;
}

TEST(SortLines, ListingShowsTheNumbersFromBeforeTheSort) {
  test::Editor editor;
  AddLines(editor.state, {"b", "c", "a"});
  SetSort(editor.state);
  SortLines(editor.state, Row(kSD));
  EXPECT_EQ(editor.console.output, Listed(3, "a") + Listed(1, "b") + Listed(2, "c") + kRuler);
  EXPECT_EQ(Texts(editor.state), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_TRUE(Settled(editor.state));
  EXPECT_TRUE(editor.state.command.modified);
}

TEST(SortLines, KeyColumnsDirectionAndTies) {
  struct Case {
    const char* name;
    std::vector<std::string> texts;
    int start, length;
    bool descending;
    std::vector<std::string> expected;
  };
  const std::string pad(9, '.');
  const std::vector<Case> cases = {
      {"SD 10 5 D: descending on 10..14, equal keys keep their order",
       {pad + "bbbbbX1", pad + "aaaaa", pad + "bbbbbX2", pad + "ccccc", pad + "bbbbbX3"},
       10,
       5,
       true,
       {pad + "ccccc", pad + "bbbbbX1", pad + "bbbbbX2", pad + "bbbbbX3", pad + "aaaaa"}},
      {"SD 150 20 keeps to columns 150..160",
       {std::string(149, 'x') + "b" + std::string(10, 'z'), std::string(149, 'y') + "a" + std::string(10, 'z')},
       150,
       11,
       false,
       {std::string(149, 'y') + "a" + std::string(10, 'z'), std::string(149, 'x') + "b" + std::string(10, 'z')}},
      {"lines ending before the key start sort first, in their order",
       {"abcz", "ab", "abcy", "", "a"},
       4,
       160,
       false,
       {"ab", "", "a", "abcy", "abcz"}},
      {"a key that is a prefix of another is smaller; bytes compare unsigned",
       {"\xe9", "abc", "ab", "B", "~"},
       1,
       160,
       false,
       {"B", "ab", "abc", "~", "\xe9"}},
      {"descending with empty keys last", {"x", "", "y", ""}, 1, 160, true, {"y", "x", "", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::Editor editor;
    AddLines(editor.state, c.texts);
    editor.state.command.echo = false;
    SetSort(editor.state, c.start, c.length, c.descending);
    SortLines(editor.state, Row(kSD));
    EXPECT_EQ(Texts(editor.state), c.expected);
    EXPECT_TRUE(Settled(editor.state));
    EXPECT_EQ(editor.console.output, "");
  }
}

TEST(SortLines, CurrentDatasetMustBeOneStretch) {
  {
    // Interleaved datasets: nothing changes and no mark stays.
    test::Editor editor;
    AddLines(editor.state, {"c", "h1", "b", "h2", "a"}, {1, 0, 1, 0, 1});
    SetSort(editor.state);
    SortLines(editor.state, Row(kSD));
    EXPECT_EQ(editor.console.output, kNotContiguous);
    EXPECT_EQ(Texts(editor.state), (std::vector<std::string>{"c", "h1", "b", "h2", "a"}));
    EXPECT_TRUE(Settled(editor.state));
    EXPECT_FALSE(editor.state.command.modified);
  }
  {
    // A current dataset without lines.
    test::Editor editor;
    AddLines(editor.state, {"b", "a"});
    editor.state.command.currentDataset = 0;
    SetSort(editor.state);
    SortLines(editor.state, Row(kSD));
    EXPECT_EQ(editor.console.output, kNotContiguous);
    EXPECT_FALSE(editor.state.command.modified);
  }
  {
    // The same lines combined into the primary dataset sort.
    test::Editor editor;
    AddLines(editor.state, {"c", "h1", "b", "h2", "a"});
    editor.state.command.echo = false;
    SetSort(editor.state);
    SortLines(editor.state, Row(kSD));
    EXPECT_EQ(Texts(editor.state), (std::vector<std::string>{"a", "b", "c", "h1", "h2"}));
  }
  {
    // In subset mode the table holds only the copies; modified is left alone.
    test::Editor editor;
    editor.state.subsetMode = true;
    AddLines(editor.state, {"c", "b", "a"});
    editor.state.command.echo = false;
    SetSort(editor.state);
    SortLines(editor.state, Row(kSD));
    EXPECT_EQ(Texts(editor.state), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(Settled(editor.state));
    EXPECT_FALSE(editor.state.command.modified);
  }
  {
    // Hidden lines after the primary ones stay where they are.
    test::Editor editor;
    AddLines(editor.state, {"c", "a", "b", "z", "y"}, {1, 1, 1, 0, 0});
    editor.state.command.echo = false;
    SetSort(editor.state);
    SortLines(editor.state, Row(kSD));
    EXPECT_EQ(Texts(editor.state), (std::vector<std::string>{"a", "b", "c", "z", "y"}));
    EXPECT_TRUE(Settled(editor.state));
  }
}

TEST(SortLines, DuplicatesListedAndMoved) {
  const std::vector<std::string> keys = {"abx", "aby", "abc", "abx", "abd"};
  {
    test::Editor editor;
    AddLines(editor.state, keys);
    editor.state.command.echo = false;  // SDE lists whatever echo says
    SetSort(editor.state, 1, 3);
    SortLines(editor.state, Row(kSDE));
    EXPECT_EQ(editor.console.output, Listed(1, "abx") + Listed(4, "abx") + kRuler);
    EXPECT_EQ(Texts(editor.state), (std::vector<std::string>{"abc", "abd", "abx", "abx", "aby"}));
    EXPECT_TRUE(Settled(editor.state));
    EXPECT_EQ(Datasets(editor.state), (std::vector<int>{1, 1, 1, 1, 1}));
  }
  {
    test::Editor editor;
    AddLines(editor.state, keys);
    SetSort(editor.state, 1, 3);
    SortLines(editor.state, Row(kSDX));
    EXPECT_EQ(editor.console.output, " hidden dataset\n" + Listed(1, "abx") + Listed(4, "abx") + kRuler);
    EXPECT_EQ(Datasets(editor.state), (std::vector<int>{1, 1, 0, 0, 1}));
    EXPECT_EQ(editor.state.command.currentDataset, 0);
    EXPECT_TRUE(Settled(editor.state));
  }
  {
    // SDX with echo off and the stay setting: moved, nothing written.
    test::Editor editor;
    AddLines(editor.state, keys);
    editor.state.command.echo = false;
    editor.state.command.xStay = true;
    SetSort(editor.state, 1, 3);
    SortLines(editor.state, Row(kSDX));
    EXPECT_EQ(editor.console.output, "");
    EXPECT_EQ(Datasets(editor.state), (std::vector<int>{1, 1, 0, 0, 1}));
    EXPECT_EQ(editor.state.command.currentDataset, 1);
    EXPECT_TRUE(Settled(editor.state));
  }
  {
    // Empty keys never count as duplicates; equal keys of blanks do.
    test::Editor editor;
    AddLines(editor.state, {"ab", "a", "ab   ", "ab   q", "b"});
    SetSort(editor.state, 3, 3);
    SortLines(editor.state, Row(kSDE));
    EXPECT_EQ(editor.console.output, Listed(3, "ab   ") + Listed(4, "ab   q") + kRuler);
  }
}

TEST(SortLines, MatchesAStableSortOfTheKeys) {
  std::mt19937 random(20240607);
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(round);
    // Keys up to eight bytes and longer ones; a character code 0 and one above
    // 127 among the letters, so that byte order and key length both count.
    const std::string alphabet(" abc\0\xe9", 6);
    std::uniform_int_distribution<int> lineCount(1, 400), lineLength(0, 20), letter(0, 5), keyStart(1, 25),
        keyLength(1, 10), coin(0, 1);
    std::vector<std::string> texts(static_cast<std::size_t>(lineCount(random)));
    for (std::string& t : texts) {
      t.resize(static_cast<std::size_t>(lineLength(random)));
      for (char& ch : t) ch = alphabet[static_cast<std::size_t>(letter(random))];
    }
    const int start = keyStart(random), length = keyLength(random);
    const bool descending = coin(random) == 1;

    auto key = [&](const std::string& t) {
      return t.size() < static_cast<std::size_t>(start)
                 ? std::string()
                 : t.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(length));
    };
    std::vector<std::string> expected = texts;
    std::stable_sort(expected.begin(), expected.end(), [&](const std::string& a, const std::string& b) {
      const auto ka = key(a), kb = key(b);
      return descending ? kb < ka : ka < kb;
    });

    test::Editor editor;
    AddLines(editor.state, texts);
    editor.state.command.echo = false;
    SetSort(editor.state, start, length, descending);
    SortLines(editor.state, Row(kSD));
    ASSERT_EQ(Texts(editor.state), expected);
    ASSERT_TRUE(Settled(editor.state));
    // The comparison itself agrees with the order the sort made.
    for (int i = 1; i < editor.state.LineCount(); ++i) {
      ASSERT_TRUE(LineLess(editor.state, &editor.state.lines.Line(i), &editor.state.lines.Line(i + 1))) << i;
      ASSERT_FALSE(LineLess(editor.state, &editor.state.lines.Line(i + 1), &editor.state.lines.Line(i))) << i;
    }
  }
}

// Keys of wider characters sort by value: lines stored one, two or four
// bytes a character (a kept byte among them, which stands for its own value)
// against a stable sort of the values.
TEST(SortLines, MatchesAStableSortOfWideKeys) {
  std::mt19937 random(20240608);
  const std::u32string twoBytes = {U' ', U'a', U'\u00e9', U'\u0431', U'\uffff', ByteChar(0xE9)};
  const std::u32string fourBytes = {U'a', U'\u0431', U'\U0001F600', ByteChar(0xE9), U'b'};
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(round);
    const std::u32string& alphabet = round % 3 == 2 ? fourBytes : twoBytes;
    std::uniform_int_distribution<int> lineCount(1, 400), lineLength(0, 20), keyStart(1, 25), keyLength(1, 12),
        coin(0, 1);
    std::uniform_int_distribution<std::size_t> letter(0, alphabet.size() - 1);
    std::vector<std::u32string> texts(static_cast<std::size_t>(lineCount(random)));
    for (std::u32string& t : texts) {
      t.resize(static_cast<std::size_t>(lineLength(random)));
      // Some lines only ASCII, so that one-byte texts meet wider ones.
      const bool ascii = coin(random) == 1 && coin(random) == 1;
      for (Char& ch : t) ch = ascii ? U'a' + static_cast<Char>(letter(random)) : alphabet[letter(random)];
    }
    const int start = keyStart(random), length = keyLength(random);
    const bool descending = coin(random) == 1;
    auto key = [&](const std::u32string& t) {
      return t.size() < static_cast<std::size_t>(start)
                 ? std::u32string()
                 : t.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(length));
    };
    std::vector<std::u32string> expected = texts;
    std::stable_sort(expected.begin(), expected.end(), [&](const std::u32string& a, const std::u32string& b) {
      const auto ka = key(a), kb = key(b);
      return descending ? kb < ka : ka < kb;
    });

    test::Editor editor;
    for (const std::u32string& t : texts) {
      LineRecord& line = editor.state.lines.Append();
      line.text = TextView(t);
      line.lineNumber = editor.state.LineCount();
    }
    editor.state.command.echo = false;
    SetSort(editor.state, start, length, descending);
    SortLines(editor.state, Row(kSD));
    ASSERT_EQ(editor.state.LineCount(), static_cast<int>(expected.size()));
    for (int i = 1; i <= editor.state.LineCount(); ++i)
      ASSERT_EQ(editor.state.lines.Line(i).text.View(), TextView(expected[static_cast<std::size_t>(i - 1)])) << i;
    ASSERT_TRUE(Settled(editor.state));
  }
}

// SortTable's fast forms (the radix sort of short keys, the sorts of keys
// copied out one, two or four bytes a character) against its reference
// order LineLess: random tables in both orders, with line numbers in order
// or shuffled, must come out as a stable sort of the records by LineLess.
TEST(SortTable, OrdersAsLineLess) {
  std::mt19937 random(20240609);
  // The last two mostly of one letter, so that long keys often begin alike.
  const std::u32string alphabets[] = {
      U" ab",      std::u32string{U' ', U'a', ByteChar(0xE9), U'\0'}, U"a\u00e9\u0431\uffff", U"a\u0431\U0001F600",
      U"aaaaaaab", U"\u0431\u0431\u0431\u0431\u0431\u0431a\U0001F600"};
  for (int round = 0; round < 800; ++round) {
    SCOPED_TRACE(round);
    const std::u32string& alphabet = alphabets[static_cast<std::size_t>((round / 3) % 6)];
    // Short keys, keys of up to sixteen bytes and longer ones (radix passes
    // alone, and then comparisons where the first bytes tie), on lines from
    // few letters, so that equal keys are common.
    const bool longKeys = round % 3 == 0;
    std::uniform_int_distribution<int> lineCount(1, 300), lineLength(0, longKeys ? 40 : 14), keyStart(1, 12),
        coin(0, 1);
    std::uniform_int_distribution<int> keyLength(1, longKeys ? 30 : round % 3 == 1 ? 12 : 8);
    std::uniform_int_distribution<std::size_t> letter(0, alphabet.size() - 1);
    test::Editor editor;
    // Now and then a table of thousands, whose groups of alike first bytes
    // are large enough to be sorted on the bytes after them.
    const int n = round % 100 == 7 ? 5000 : lineCount(random);
    std::vector<int32_t> numbers(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) numbers[static_cast<std::size_t>(i)] = i + 1;
    if (coin(random) == 1) std::shuffle(numbers.begin(), numbers.end(), random);
    for (int i = 0; i < n; ++i) {
      std::u32string t(static_cast<std::size_t>(lineLength(random)), U' ');
      for (Char& ch : t) ch = alphabet[letter(random)];
      LineRecord& line = editor.state.lines.Append();
      line.text = TextView(t);
      line.lineNumber = numbers[static_cast<std::size_t>(i)];
    }
    editor.state.sort.sortMode = round % 5 == 4 ? SortMode::kLineNumber : SortMode::kKey;
    SetSort(editor.state, keyStart(random), keyLength(random), coin(random) == 1);
    std::vector<const LineRecord*> expected;
    for (const auto& entry : editor.state.lines.Entries()) expected.push_back(entry.get());
    std::stable_sort(expected.begin(), expected.end(),
                     [&](const LineRecord* a, const LineRecord* b) { return LineLess(editor.state, a, b); });
    std::vector<bool> equalKeys;
    SortTable(editor.state, 1, n, &equalKeys);
    for (int i = 1; i <= n; ++i) ASSERT_EQ(&editor.state.lines.Line(i), expected[static_cast<std::size_t>(i - 1)]) << i;
    ASSERT_EQ(equalKeys.size(), static_cast<std::size_t>(n));
    for (int i = 1; i <= n; ++i) {
      const TextView key = SortKey(editor.state, editor.state.lines.Line(i));
      const bool equal = i < n && !key.empty() && key == SortKey(editor.state, editor.state.lines.Line(i + 1));
      ASSERT_EQ(equalKeys[static_cast<std::size_t>(i - 1)], equal) << i;
    }
  }
}

TEST(LineLess, InconsistentCallsEndTheProgram) {
  {
    test::Editor editor;
    editor.console.lines.push_back("");
    LineRecord line;
    try {
      LineLess(editor.state, &line, nullptr);
      FAIL() << "LineLess returned";
    } catch (const ProgramExit& exit) {
      EXPECT_EQ(exit.status, 0);
    }
    EXPECT_NE(editor.console.output.find("Terminating Error: Nil sort structure\n"), std::string::npos);
  }
  {
    test::Editor editor;
    editor.console.lines.push_back("");
    AddLines(editor.state, {"b", "a"});
    editor.state.sort.sortMode = static_cast<SortMode>(7);
    try {
      SortTable(editor.state, 1, 2);
      FAIL() << "SortTable returned";
    } catch (const ProgramExit& exit) {
      EXPECT_EQ(exit.status, 0);
    }
    EXPECT_NE(editor.console.output.find("Terminating Error: prog logic #4486\n"), std::string::npos);
    EXPECT_EQ(Texts(editor.state), (std::vector<std::string>{"b", "a"}));
  }
}

}  // namespace
}  // namespace tarnwick
