// Matching a sample pattern under a mask: the leftmost match, the
// non-overlapping matches of the scan, and the terminating errors for
// callers that pass a sample and mask that were not checked.
#include <gtest/gtest.h>

#include <clocale>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "state/program_exit.h"
#include "platform/memory_console.h"
#include "selection/mask.h"
#include "selection/mask_reference.h"
#include "text/text.h"
#include "tests/test_support.h"

namespace tarnwick {
namespace {

std::vector<int> Positions(const MatchPositions& found) {
  std::vector<int> positions;
  for (std::size_t p = 0; p < found.size(); ++p)
    if (found.test(p)) positions.push_back(static_cast<int>(p));
  return positions;
}

TEST(FirstMaskMatch, LeftmostMatch) {
  struct Case {
    const char* sample;
    const char* mask;
    std::string_view text;
    int position;
  };
  const std::vector<Case> cases = {
      {"A12", "ANN", "xB34y", 2},
      {"A12", "ANN", "b34", 0},
      {"A12", "ANN", "BB4", 0},
      {"X-1", "?EN", "ab-7", 2},
      {"abc", "eee", "xxabcx", 3},
      {"abc", "eee", "abc", 1},
      {"abc", "eee", "ABC", 0},
      {"abc", "eee", "abC", 0},
      {"00", "NN", "1234", 1},
      {"00000", "NNNNN", "1234", 0},  // a mask longer than the window
      {"Q1", "En", "xQ2yQ1", 2},
      // The anchor is not the first mask character.
      {"xQ", "?E", "QQ", 1},
      {"00x", "NNE", "x12x", 2},
      {"0x", "NE", "xx1x", 3},
      {"ab", "Ee", "aab", 2},
      // Classes: ASCII letters and digits only, ? takes anything.
      {"aaa", "xXx", "-a1Z", 2},
      {"aa", "aA", "aAbB", 1},
      {"aa", "aA", "Aa-bB", 4},
      {"??", "??", "\t\r", 1},
      {"a", "x", "\xe9", 0},
      {"a", "a", "", 0},
      {"a", "?", "", 0},
      {"a", "E", std::string_view(), 0},  // an empty window of an empty line
  };
  for (const Case& c : cases) {
    test::Editor editor;
    EXPECT_EQ(FirstMaskMatch(editor.state, c.sample, c.mask, c.text), c.position)
        << c.sample << " / " << c.mask << " in " << c.text;
  }
}

TEST(FindMaskMatches, NonOverlappingFromLeftToRight) {
  struct Case {
    const char* sample;
    const char* mask;
    const char* text;
    std::vector<int> positions;
  };
  const std::vector<Case> cases = {
      {"00", "NN", "1234", {1, 3}},   {"00", "NN", "12345", {1, 3}},
      {"aa", "EE", "aaa", {1}},       {"aa", "EE", "aaaa", {1, 3}},
      {"0x", "NE", "1x2x", {1, 3}},   {"0x", "Ne", "1x2x", {1, 3}},
      {"Q1", "En", "xQ2yQ1", {2, 5}}, {"A12", "ANN", "A12 B34 c56 D7", {1, 5}},
      {"z", "E", "abc", {}},          {"-", "E", "a-b-c-", {2, 4, 6}},
  };
  for (const Case& c : cases) {
    test::Editor editor;
    MatchPositions found;
    const bool any = FindMaskMatches(editor.state, c.mask, c.sample, c.text, found);
    EXPECT_EQ(any, !c.positions.empty()) << c.sample << " / " << c.mask << " in " << c.text;
    EXPECT_EQ(Positions(found), c.positions) << c.sample << " / " << c.mask << " in " << c.text;
  }
}

TEST(FindMaskMatches, AddsToTheGivenSetAndLeavesTheTextAlone) {
  test::Editor editor;
  MatchPositions found;
  found.set(10);
  const std::string text = "a1b2";
  EXPECT_TRUE(FindMaskMatches(editor.state, "N", "0", text, found));
  EXPECT_EQ(Positions(found), (std::vector<int>{2, 4, 10}));
  EXPECT_EQ(text, "a1b2");
}

// A full-length window: positions up to 160 are found.
TEST(FindMaskMatches, FullLine) {
  test::Editor editor;
  const std::string text = std::string(157, '.') + "A12";
  EXPECT_EQ(FirstMaskMatch(editor.state, "A12", "AEE", text), 158);
}

TEST(FindMaskMatches, UncheckedSampleOrMaskEndsTheProgram) {
  struct Case {
    const char* sample;
    const char* mask;
    const char* text;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"ab", "N", "12", "Pattern does not match mask"},
      {"a", "Q", "12", "Bad Mask"},
      {"1a", "Nq", "12", "Bad Mask"},
      {"", "", "12", "Bad Mask"},
  };
  for (const Case& c : cases) {
    test::Editor editor;
    editor.console.lines.push_back("");  // Enter at "Press Enter to Halt..."
    MatchPositions found;
    EXPECT_THROW(FindMaskMatches(editor.state, c.mask, c.sample, c.text, found), ProgramExit) << c.mask;
    EXPECT_NE(editor.console.output.find(c.message), std::string::npos) << c.mask;
  }
  // A bad character behind the first misfit is never reached.
  test::Editor editor;
  EXPECT_EQ(FirstMaskMatch(editor.state, "1a", "Nq", "xx"), 0);
}

// The matches the library's reference scan finds (every start from the
// left compared in full).
std::vector<int> ReferenceMatches(TextView mask, TextView sample, TextView text, Charset charset = Charset::kBytes) {
  MatchPositions found;
  reference::FindMaskMatches(mask, sample, text, charset, found);
  return Positions(found);
}

// Both scans, the full one and the one that stops at the first match,
// against the rule: random texts and masks over small alphabets (so that
// matches overlap and anchors recur), one-byte and wider.
TEST(FindMaskMatches, AgreeWithTheRule) {
  test::Editor editor;
  const std::u32string maskChars = U"?ANaXxnEEe";
  const std::u32string longMaskChars = U"?????????aNxe";
  const std::vector<std::u32string> alphabets = {U"aB1 a", U"a\u00c4\u00df1 \u0431",
                                                 std::u32string{U'a', U'1', ByteChar(0xE9)}};
  std::mt19937 random(41);
  const auto pick = [&](const std::u32string& from) {
    return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random)];
  };
  for (const std::u32string& alphabet : alphabets) {
    for (int round = 0; round < 20000; ++round) {
      // Now and then a text of up to the longest and a long mask of mostly
      // any character, so that starts and fits are far apart.
      const bool longer = round % 10 == 0;
      std::u32string text(std::uniform_int_distribution<std::size_t>(0, longer ? kMaxText : 70)(random), U' ');
      for (Char& c : text) c = pick(alphabet);
      std::u32string mask(std::uniform_int_distribution<std::size_t>(1, longer ? 90 : 4)(random), U'?');
      std::u32string sample(mask.size(), U' ');
      for (std::size_t k = 0; k < mask.size(); ++k) {
        mask[k] = pick(longer ? longMaskChars : maskChars);
        sample[k] = pick(alphabet);
      }
      const std::vector<int> expected = ReferenceMatches(mask, sample, text);
      // Stored as a text stores them: one byte a character where they all fit.
      const Text stored(text), storedSample(sample), storedMask(mask);
      MatchPositions found;
      EXPECT_EQ(FindMaskMatches(editor.state, storedMask.View(), storedSample.View(), stored.View(), found),
                !expected.empty());
      ASSERT_EQ(Positions(found), expected) << round;
      ASSERT_EQ(FirstMaskMatch(editor.state, storedSample.View(), storedMask.View(), stored.View()),
                expected.empty() ? 0 : expected.front())
          << round;
    }
  }
}

// One sample and mask read once for many texts, as PP, IP and CP ask it of
// line after line: texts of one, two and four bytes a character in any
// order, against the rule.
TEST(FirstMaskMatches, OneMaskOverTextsOfEveryWidth) {
  test::Editor editor;
  const std::u32string maskChars = U"?ANaXxnEEe";
  const std::vector<std::u32string> alphabets = {U"aB1 a", U"a\u00c4\u00df1 \u0431", U"a1\U0001F600 ",
                                                 std::u32string{U'a', U'1', ByteChar(0xE9)}};
  std::mt19937 random(43);
  const auto pick = [&](const std::u32string& from) {
    return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random)];
  };
  const auto alphabet = [&]() -> const std::u32string& {
    return alphabets[std::uniform_int_distribution<std::size_t>(0, alphabets.size() - 1)(random)];
  };
  for (int round = 0; round < 5000; ++round) {
    std::u32string mask(std::uniform_int_distribution<std::size_t>(1, 4)(random), U'?');
    std::u32string sample(mask.size(), U' ');
    const std::u32string& sampleAlphabet = alphabet();
    for (std::size_t k = 0; k < mask.size(); ++k) {
      mask[k] = pick(maskChars);
      sample[k] = pick(sampleAlphabet);
    }
    const Text storedSample(sample), storedMask(mask);
    FirstMaskMatches scan(editor.state, storedSample.View(), storedMask.View());
    for (int k = 0; k < 6; ++k) {
      const std::u32string& textAlphabet = alphabet();
      std::u32string text(std::uniform_int_distribution<std::size_t>(0, 40)(random), U' ');
      for (Char& c : text) c = pick(textAlphabet);
      const std::vector<int> expected = ReferenceMatches(mask, sample, text);
      ASSERT_EQ(scan.In(Text(text).View()), expected.empty() ? 0 : expected.front()) << round << " " << k;
    }
  }
}

// A mask character that is none of the nine ends the program when a
// comparison reaches it, and only then: masks without an anchor with one bad
// character, against the rule's order of comparisons.
TEST(FindMaskMatches, ABadCharacterEndsTheProgramOnlyWhenReached) {
  std::mt19937 random(47);
  const std::u32string maskChars = U"?ANaXe";
  const std::u32string alphabet = U"aB1 ";
  const auto pick = [&](const std::u32string& from) {
    return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random)];
  };
  for (int round = 0; round < 5000; ++round) {
    std::u32string text(std::uniform_int_distribution<std::size_t>(0, 20)(random), U' ');
    for (Char& c : text) c = pick(alphabet);
    std::u32string mask(std::uniform_int_distribution<std::size_t>(1, 4)(random), U'?');
    std::u32string sample(mask.size(), U' ');
    for (std::size_t k = 0; k < mask.size(); ++k) {
      mask[k] = pick(maskChars);
      sample[k] = pick(alphabet);
    }
    mask[std::uniform_int_distribution<std::size_t>(0, mask.size() - 1)(random)] = U'Q';
    // The rule: starts from the left, each compared until its first misfit.
    bool reached = false;
    for (std::size_t p = 0; !reached && p + mask.size() <= text.size(); ++p) {
      for (std::size_t i = 0; i < mask.size(); ++i) {
        if (mask[i] == U'Q') {
          reached = true;
          break;
        }
        const bool fits = mask[i] == U'e' ? text[p + i] == sample[i] : FitsMaskClass(mask[i], text[p + i]);
        if (!fits) break;
      }
    }
    test::Editor editor;
    editor.console.lines.push_back("");  // Enter at "Press Enter to Halt..."
    const Text stored(text), storedSample(sample), storedMask(mask);
    if (reached) {
      EXPECT_THROW(FirstMaskMatch(editor.state, storedSample.View(), storedMask.View(), stored.View()), ProgramExit)
          << round;
    } else {
      EXPECT_EQ(FirstMaskMatch(editor.state, storedSample.View(), storedMask.View(), stored.View()), 0) << round;
    }
  }
}

// Beyond ASCII the scan keeps what the C library says of each character for
// the rest of the session: random texts of letters and digits of several
// scripts, scanned again and again, against the library's classes.
TEST(FirstMaskMatch, WideClassesAsTheLibraryGivesThem) {
  const char* current = std::setlocale(LC_ALL, nullptr);
  const std::string saved = current != nullptr ? current : "C";
  if (std::setlocale(LC_ALL, "C.UTF-8") == nullptr) GTEST_SKIP() << "no C.UTF-8 locale";
  test::Utf8Editor editor;
  ASSERT_EQ(editor.state.charset, Charset::kUtf8);
  const std::u32string maskChars = U"?ANaXxnE";
  const std::u32string alphabet = U"a\u00c4\u00df\u0431\u0411\u0663\u4e2d1 ";
  std::mt19937 random(59);
  const auto pick = [&](const std::u32string& from) {
    return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random)];
  };
  for (int round = 0; round < 20000; ++round) {
    std::u32string text(std::uniform_int_distribution<std::size_t>(0, 70)(random), U' ');
    for (Char& c : text) c = pick(alphabet);
    std::u32string mask(std::uniform_int_distribution<std::size_t>(1, 3)(random), U'?');
    std::u32string sample(mask.size(), U' ');
    for (std::size_t k = 0; k < mask.size(); ++k) {
      mask[k] = pick(maskChars);
      sample[k] = pick(alphabet);
    }
    const std::vector<int> expected = ReferenceMatches(mask, sample, text, Charset::kUtf8);
    const Text stored(text), storedSample(sample), storedMask(mask);
    ASSERT_EQ(FirstMaskMatch(editor.state, storedSample.View(), storedMask.View(), stored.View()),
              expected.empty() ? 0 : expected.front())
        << round;
  }
  std::setlocale(LC_ALL, saved.c_str());
}

// Texts of one, two and four bytes a character, up to and past the 128 the
// scan takes by bits, in byte mode and in a UTF-8 locale, against the rule:
// every match, the first, and the first of one mask read once for several
// texts. The alphabets mix ASCII with letters and digits of several scripts,
// pages of characters far apart, kept bytes in wider texts and samples
// beyond ASCII, so that every way a unit beyond ASCII is found to fit or not
// is taken.
TEST(FindMaskMatches, TextsOfEveryWidthInBothCharsets) {
  const char* current = std::setlocale(LC_ALL, nullptr);
  const std::string saved = current != nullptr ? current : "C";
  const bool utf8 = std::setlocale(LC_ALL, "C.UTF-8") != nullptr;
  const std::u32string maskChars = U"?ANaXxneeeE";
  const std::u32string longMaskChars = U"??????????????aNxe";
  const std::vector<std::u32string> alphabets = {
      U"aB1 ",
      U"aZ19 \u00c4\u00df\u0431\u0411\u00e9",
      U"1 A\u0663\u00b2\uff11\u0431",
      U"1A \u0628\u0411\u0431",
      U"1a \u0628\u10a0\u10d0",
      U"a1 \u4e2d\u00c4\u0411\ua640",
      U"aA1 \U0001F600\U0001D400\u0431",
      std::u32string{U'a', U'1', U'B', ByteChar(0xE9), U'\u0431', ByteChar(0xC4), U'\0', U'\uac00'},
  };
  std::mt19937 random(61);
  const auto pick = [&](const std::u32string& from) {
    return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random)];
  };
  const auto run = [&](EditorState& state, Charset charset) {
    for (int round = 0; round < 6000; ++round) {
      const std::u32string& alphabet = alphabets[static_cast<std::size_t>(round) % alphabets.size()];
      const bool longer = round % 8 == 0;
      std::u32string mask(std::uniform_int_distribution<std::size_t>(1, longer ? 130 : 5)(random), U'?');
      std::u32string sample(mask.size(), U' ');
      for (std::size_t k = 0; k < mask.size(); ++k) {
        mask[k] = pick(longer ? longMaskChars : maskChars);
        sample[k] = pick(alphabet);
      }
      const Text storedSample(sample), storedMask(mask);
      FirstMaskMatches scan(state, storedSample.View(), storedMask.View());
      for (int k = 0; k < 4; ++k) {
        // Texts of the other alphabets now and then, so that one plan meets
        // several widths.
        const std::u32string& from =
            k == 3 ? alphabets[static_cast<std::size_t>(round / 7) % alphabets.size()] : alphabet;
        const std::size_t length = round % 5 == 0 ? 128 : std::uniform_int_distribution<std::size_t>(0, 140)(random);
        std::u32string text(length, U' ');
        for (Char& c : text) c = pick(from);
        const std::vector<int> expected = ReferenceMatches(mask, sample, text, charset);
        const Text stored(text);
        MatchPositions found;
        EXPECT_EQ(FindMaskMatches(state, storedMask.View(), storedSample.View(), stored.View(), found),
                  !expected.empty());
        ASSERT_EQ(Positions(found), expected) << round << " " << k;
        const int first = expected.empty() ? 0 : expected.front();
        ASSERT_EQ(FirstMaskMatch(state, storedSample.View(), storedMask.View(), stored.View()), first) << round;
        ASSERT_EQ(scan.In(stored.View()), first) << round << " " << k;
      }
    }
  };
  test::Editor bytes;
  run(bytes.state, Charset::kBytes);
  if (utf8) {
    test::Utf8Editor editor;
    ASSERT_EQ(editor.state.charset, Charset::kUtf8);
    run(editor.state, Charset::kUtf8);
  }
  std::setlocale(LC_ALL, saved.c_str());
  if (!utf8) GTEST_SKIP() << "no C.UTF-8 locale: byte mode alone";
}

}  // namespace
}  // namespace tarnwick
