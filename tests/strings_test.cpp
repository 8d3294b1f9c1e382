// The shared text helpers: tests, positions, words, in-place changes, and
// replacement with tab expansion, including the cuts at a field's capacity.
#include <gtest/gtest.h>

#include <clocale>
#include <functional>
#include <string>
#include <vector>

#include "text/strings.h"
#include "text/text.h"

namespace tarnwick {
namespace {

// The count must not be negative: the cast would turn -1 into a huge size and the string
// constructor would throw.
std::string Blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }
std::string Repeat(char c, int n) { return std::string(static_cast<std::size_t>(n), c); }

// A text with the capacity of the field a helper is applied to.
class Field {
 public:
  // Get() switches on capacity_, which is set in the initializer list and so is ready when the
  // body assigns the starting text.
  Field(int capacity, std::string_view s) : capacity_(capacity) { Get() = s; }
  // Returns the same member for the life of the object, because capacity_ never changes. The
  // reference points into this Field, so the Field has to outlive it. A capacity that matches
  // neither case label falls through to text_.
  TextBase& Get() {
    switch (capacity_) {
      case kLineCapacity: return line_;
      case kShortCapacity: return short_;
      default: return text_;
    }
  }

 private:
  int capacity_;
  // All three texts exist in each Field, though only the one Get() picks is used. The helpers take
  // a TextBase&, so a real object of the wanted capacity has to stand behind the reference.
  Text text_;
  LineText line_;
  ShortText short_;
};

TEST(StringHelpers, CharacterAndTextTests) {
  struct Case {
    // Shown in the trace only, since a function pointer cannot print its own name. It must be kept
    // in step with the pointer beside it.
    const char* helper;
    bool (*test)(TextView);
    std::string text;
    bool expected;
  };
  // The empty text splits the four tests: it is neither all digits nor all letters, yet it counts
  // as blank and as squashed. Tabs are blank for IsBlankText but spoil IsSquashed even when
  // single, so "a\tb" fails where "a b c" passes.
  const std::vector<Case> cases = {
      {"IsAllDigits", IsAllDigits, "", false},       {"IsAllDigits", IsAllDigits, "0123456789", true},
      {"IsAllDigits", IsAllDigits, "12a", false},    {"IsAllDigits", IsAllDigits, " 1", false},
      {"IsAllDigits", IsAllDigits, "-1", false},     {"IsAllLetters", IsAllLetters, "", false},
      {"IsAllLetters", IsAllLetters, "AaZz", true},  {"IsAllLetters", IsAllLetters, "ab1", false},
      {"IsAllLetters", IsAllLetters, "@[`{", false},  // the neighbours of A, Z, a, z
      {"IsAllLetters", IsAllLetters, "\xe9", false},  // no letters beyond ASCII
      {"IsBlankText", IsBlankText, "", true},        {"IsBlankText", IsBlankText, " \t\r ", true},
      {"IsBlankText", IsBlankText, " x ", false},    {"IsBlankText", IsBlankText, "\n", false},
      {"IsSquashed", IsSquashed, "", true},          {"IsSquashed", IsSquashed, "a b c", true},
      {"IsSquashed", IsSquashed, "a\r", true},  // carriage returns are kept
      {"IsSquashed", IsSquashed, " a", false},       {"IsSquashed", IsSquashed, "a ", false},
      {"IsSquashed", IsSquashed, "\ta", false},      {"IsSquashed", IsSquashed, "a\tb", false},
      {"IsSquashed", IsSquashed, "a  b", false},     {"IsSquashed", IsSquashed, " ", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.helper) + " \"" + c.text + "\"");
    EXPECT_EQ(c.test(c.text), c.expected);
  }
  // Single characters at the edges of the digit and letter ranges.
  for (unsigned char ch : std::string("0123456789")) EXPECT_TRUE(IsDigit(ch));
  // '/' and ':' are the codes right before '0' and after '9'. The loop variable is unsigned so
  // that \xb2 arrives as 178 and not as a negative number where char is signed.
  for (unsigned char ch : std::string("/:a \xb2")) EXPECT_FALSE(IsDigit(ch));
  for (unsigned char ch : std::string("AZaz")) EXPECT_TRUE(IsLetter(ch));
  // Checks the codes just outside both letter ranges, a digit, and a byte above 127, which is no
  // letter here whatever a code page says.
  for (unsigned char ch : std::string("@[`{0\xc4")) EXPECT_FALSE(IsLetter(ch));
}

// Letters by character set: ASCII ones in both; beyond ASCII only in UTF-8,
// as the locale has them; a kept byte never (its byte may be a letter of
// another code page).
TEST(StringHelpers, LettersOfTheCharacterSet) {
  // Passing nullptr only asks for the current locale. The name is copied into a string because the
  // next setlocale call may overwrite the buffer it returns.
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  // A failed setlocale leaves the locale as it was, so skipping here needs no restore. The UTF-8
  // expectations below depend on this locale being set.
  if (std::setlocale(LC_ALL, "C.UTF-8") == nullptr) GTEST_SKIP() << "no C.UTF-8 locale";
  const struct {
    Char c;
    bool inBytes, inUtf8;
  } cases[] = {
      {'a', true, true},
      {'Z', true, true},
      {'5', false, false},
      {'_', false, false},
      {0x436, false, true},  // ж
      {0x4E2D, false, true},
      {0x10428, false, true},  // 中, a Deseret letter
      {0x1F600, false, false},
      {0xAC, false, false},            // an emoji, the not sign
      {ByteChar(0xE9), false, false},  // a kept byte (é in Latin-1)
  };
  for (const auto& c : cases) {
    // The cast makes a failure message show the code as a hex number, such as 436, and not as a
    // character.
    EXPECT_EQ(IsLetterIn(c.c, Charset::kBytes), c.inBytes) << std::hex << static_cast<unsigned>(c.c);
    EXPECT_EQ(IsLetterIn(c.c, Charset::kUtf8), c.inUtf8) << std::hex << static_cast<unsigned>(c.c);
  }
  // Restores the locale for whatever test runs next in the process. The loop uses EXPECT and not
  // ASSERT, so a failed case still reaches this line.
  std::setlocale(LC_ALL, saved.c_str());
}

TEST(StringHelpers, PositionsAndCounts) {
  // 31 is the number of pattern characters that count, so anything appended to this string is
  // ignored. With an X after it, it is found at 1 in 31 a's and a Y. As the set of FirstNotIn, its
  // trailing b is dropped, so in "ab" the b at position 2 is the first one not in the set.
  const std::string thirtyOneA = Repeat('a', 31);
  struct Case {
    const char* call;
    // Filled in while the table is built, so every call has already run before the loop compares
    // the first result.
    int actual;
    int expected;
  };
  // Positions count from 1, but the value for "not found" depends on the helper: -1 for the two
  // PosFrom helpers, 0 for the others. A start at the last character also differs: CharPosFrom
  // finds the b of "a b" from 3, while TextPosFrom does not find the c of "abc" from 3.
  // TextPosWithin tolerates bounds outside the text, so -5 acts as 1 and 99 as the end.
  const std::vector<Case> cases = {
      // CharPosFrom: -1 when nothing is found or the start is outside the text.
      {"CharPosFrom(' ', 1, \"a b\")", CharPosFrom(' ', 1, "a b"), 2},
      {"CharPosFrom(' ', 2, \"a b\")", CharPosFrom(' ', 2, "a b"), 2},
      {"CharPosFrom(' ', 3, \"a b\")", CharPosFrom(' ', 3, "a b"), -1},
      {"CharPosFrom(' ', 0, \"a b\")", CharPosFrom(' ', 0, "a b"), -1},
      {"CharPosFrom(' ', 4, \"a b\")", CharPosFrom(' ', 4, "a b"), -1},
      {"CharPosFrom('b', 3, \"a b\")", CharPosFrom('b', 3, "a b"), 3},
      {"CharPosFrom('x', 1, \"\")", CharPosFrom('x', 1, ""), -1},
      // LastCharPos: 0 when nothing is found.
      {"LastCharPos('\\\\', path)", LastCharPos('\\', "c:\\dir\\file.txt"), 7},
      {"LastCharPos('z', \"abc\")", LastCharPos('z', "abc"), 0},
      {"LastCharPos('a', \"\")", LastCharPos('a', ""), 0},
      {"LastCharPos(0xE9, ...)", LastCharPos(ByteChar(0xE9), "\xe9x\xe9y"), 3},
      // TextPosFrom: -1 when nothing is found; a start at the last character fails.
      {"TextPosFrom(\"c\", 3, \"abc\")", TextPosFrom("c", 3, "abc"), -1},
      {"TextPosFrom(\"c\", 2, \"abc\")", TextPosFrom("c", 2, "abc"), 3},
      {"TextPosFrom(\"c\", 1, \"abc\")", TextPosFrom("c", 1, "abc"), 3},
      {"TextPosFrom(\"bc\", 1, \"abcbc\")", TextPosFrom("bc", 1, "abcbc"), 2},
      {"TextPosFrom(\"bc\", 3, \"abcbc\")", TextPosFrom("bc", 3, "abcbc"), 4},
      {"TextPosFrom(\"\", 1, \"abc\")", TextPosFrom("", 1, "abc"), -1},
      {"TextPosFrom(\"a\", 1, \"\")", TextPosFrom("a", 1, ""), -1},
      {"TextPosFrom(\"a\", 0, \"abc\")", TextPosFrom("a", 0, "abc"), -1},
      {"TextPosFrom(\"a\", 9, \"abc\")", TextPosFrom("a", 9, "abc"), -1},
      {"TextPosFrom(\"xyz\", 1, \"ab\")", TextPosFrom("xyz", 1, "ab"), -1},
      {"TextPosFrom(\"AB\", 1, \"xab\")", TextPosFrom("AB", 1, "xab"), -1},  // case-sensitive
      // Only the first 31 characters of the pattern count.
      {"TextPosFrom(31 a + X, 1, 31 a + Y)", TextPosFrom(thirtyOneA + "X", 1, thirtyOneA + "Y"), 1},
      // TextPosWithin: 0 when nothing is found; the match must end by Last.
      {"TextPosWithin(\"bc\", \"abcd\", 1, 2)", TextPosWithin("bc", "abcd", 1, 2), 0},
      {"TextPosWithin(\"bc\", \"abcd\", 1, 3)", TextPosWithin("bc", "abcd", 1, 3), 2},
      {"TextPosWithin(\"bc\", \"abcd\", 1, 99)", TextPosWithin("bc", "abcd", 1, 99), 2},
      {"TextPosWithin(\"bc\", \"abcd\", -5, 3)", TextPosWithin("bc", "abcd", -5, 3), 2},
      {"TextPosWithin(\"bc\", \"abcd\", 3, 4)", TextPosWithin("bc", "abcd", 3, 4), 0},
      {"TextPosWithin(\"d\", \"abcd\", 4, 4)", TextPosWithin("d", "abcd", 4, 4), 4},
      {"TextPosWithin(\"bb\", \"abbb\", 1, 4)", TextPosWithin("bb", "abbb", 1, 4), 2},
      {"TextPosWithin(\"bd\", \"abcd\", 1, 4)", TextPosWithin("bd", "abcd", 1, 4), 0},
      {"TextPosWithin(\"abcde\", \"abcd\", 1, 9)", TextPosWithin("abcde", "abcd", 1, 9), 0},
      {"TextPosWithin(\"\", \"abcd\", 1, 4)", TextPosWithin("", "abcd", 1, 4), 0},
      {"TextPosWithin(\"a\", \"\", 1, 4)", TextPosWithin("a", "", 1, 4), 0},
      // FirstNotIn: 0 when every character occurs, or either text is empty.
      {"FirstNotIn(\" \", \"   \")", FirstNotIn(" ", "   "), 0},
      {"FirstNotIn(\" \", \"  x\")", FirstNotIn(" ", "  x"), 3},
      {"FirstNotIn(\"0123456789\", \"12a4\")", FirstNotIn("0123456789", "12a4"), 3},
      {"FirstNotIn(\"\", \"abc\")", FirstNotIn("", "abc"), 0},
      {"FirstNotIn(\"abc\", \"\")", FirstNotIn("abc", ""), 0},
      {"FirstNotIn(31 a + b, \"ab\")", FirstNotIn(thirtyOneA + "b", "ab"), 2},
      // CountChar.
      {"CountChar('a', \"banana\")", CountChar('a', "banana"), 3},
      {"CountChar('a', \"\")", CountChar('a', ""), 0},
      {"CountChar('x', 255 x)", CountChar('x', Repeat('x', 255)), 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    EXPECT_EQ(c.actual, c.expected);
  }
}

TEST(StringHelpers, Words) {
  struct Case {
    std::string text;
    int count;
    // Counts from 1. Zero, a negative number or one past the last word gives an empty text, not an
    // error.
    int n;  // which word to take
    std::string word;
  };
  // Runs of blanks and tabs separate words and never make empty ones: "\tone  two" has two words
  // despite the leading tab and the double blank.
  const std::vector<Case> cases = {
      {"", 0, 1, ""},
      {"   ", 0, 1, ""},
      {" \t \t", 0, 1, ""},
      {"any text", 2, 0, ""},  // word 0 does not exist
      {"any text", 2, -1, ""},
      {"one", 1, 1, "one"},
      {"\tone  two", 2, 2, "two"},
      {"\tone  two", 2, 1, "one"},
      {"\tone  two", 2, 3, ""},
      {"a b c", 3, 3, "c"},  // already squashed: the last word runs to the end
      {"a b c", 3, 2, "b"},
      {"  x  ", 1, 1, "x"},
      {"a\r b", 2, 1, "a\r"},  // a carriage return is part of a word
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("\"" + c.text + "\" word " + std::to_string(c.n));
    EXPECT_EQ(CountWords(c.text), c.count);
    EXPECT_EQ(ExtractWord(c.text, c.n).Str(), c.word);
  }
}

TEST(StringHelpers, InPlaceChanges) {
  struct Case {
    const char* helper;
    // A std::function holds both the helpers named directly and the lambdas that supply a second
    // argument such as a width.
    std::function<void(TextBase&)> apply;
    std::string text;
    std::string expected;
    // Rows that leave this out run on a Text; only those checking a cut at a smaller field name
    // another capacity.
    int capacity = kMaxText;
  };
  const std::string full255 = Repeat('x', 255);
  // The helpers differ in what they treat as a blank. The trims and CollapseBlanks touch spaces
  // only, while the squashing ones also turn tabs into spaces. CollapseBlanks leaves one space at
  // each end, so 3 spaces, a, 40 spaces, b and 2 spaces become " a b ". FitWidth pads no further
  // than the capacity: width 300 on "ab" adds 253 spaces in a Text, and width 200 adds 158 in a
  // line.
  const std::vector<Case> cases = {
      {"TrimLeadingBlanks", TrimLeadingBlanks, "  a b ", "a b "},
      {"TrimLeadingBlanks", TrimLeadingBlanks, "\t a", "\t a"},  // tabs stay
      {"TrimLeadingBlanks", TrimLeadingBlanks, "   ", ""},
      {"TrimTrailingBlanks", TrimTrailingBlanks, " a b  ", " a b"},
      {"TrimTrailingBlanks", TrimTrailingBlanks, "a \t", "a \t"},
      {"TrimTrailingBlanks", TrimTrailingBlanks, "   ", ""},
      {"SquashBlanks", SquashBlanks, "\t a\t\tb ", "a b"},
      {"SquashBlanks", SquashBlanks, " \t \t", ""},
      {"SquashBlanks", SquashBlanks, "", ""},
      {"SquashBlanks", SquashBlanks, "a b", "a b"},
      {"SquashBlanks", SquashBlanks, "a\rb   c\r", "a\rb c\r"},
      {"SquashBlanks", SquashBlanks, "x\t", "x"},
      {"SquashBlanks", SquashBlanks, "Keep  Case", "Keep Case"},
      {"CollapseBlanks", CollapseBlanks, Blanks(3) + "a" + Blanks(40) + "b" + Blanks(2), " a b "},
      {"CollapseBlanks", CollapseBlanks, "\t\ta  b\t", "\t\ta b\t"},  // tabs stay
      {"CollapseBlanks", CollapseBlanks, " a ", " a "},
      {"CollapseBlanks", CollapseBlanks, Blanks(255), " "},
      {"CollapseBlanks", CollapseBlanks,
       "a" + Blanks(33) + "b" + Blanks(32) + "c" + Blanks(8) + "d" + Blanks(7) + "e" + Blanks(4) + "f" + Blanks(34) +
           "g",
       "a b c d e f g"},
      {"SquashUpper", SquashUpper, "\t mixed  Case\tword ", "MIXED CASE WORD"},
      {"SquashUpper", SquashUpper, " y\xe9 ", "Y\xe9"},
      {"UpperCase", UpperCase, "abz{`AZ1\xe9", "ABZ{`AZ1\xe9"},
      {"LowerCase", LowerCase, "ABZ[@az1\xc9", "abz[@az1\xc9"},
      {"AppendChar", [](TextBase& s) { AppendChar(s, 'c'); }, "ab", "abc"},
      {"AppendChar", [](TextBase& s) { AppendChar(s, 'y'); }, full255, full255},
      {"AppendChar", [](TextBase& s) { AppendChar(s, 'y'); }, Repeat('x', 160), Repeat('x', 160), kLineCapacity},
      {"FitWidth 3", [](TextBase& s) { FitWidth(s, 3); }, "abcdef", "abc"},
      {"FitWidth 5", [](TextBase& s) { FitWidth(s, 5); }, "ab", "ab   "},
      {"FitWidth 300", [](TextBase& s) { FitWidth(s, 300); }, "ab", "ab" + Blanks(253)},
      {"FitWidth 4", [](TextBase& s) { FitWidth(s, 4); }, "", "    "},
      {"FitWidth 0", [](TextBase& s) { FitWidth(s, 0); }, "abc", ""},
      {"FitWidth -2", [](TextBase& s) { FitWidth(s, -2); }, "abc", ""},
      {"FitWidth 200", [](TextBase& s) { FitWidth(s, 200); }, "ab", "ab" + Blanks(158), kLineCapacity},
      {"FitWidth 300", [](TextBase& s) { FitWidth(s, 300); }, Repeat('x', 160), Repeat('x', 160), kLineCapacity},
      {"FitWidth 40", [](TextBase& s) { FitWidth(s, 40); }, "key", "key" + Blanks(28), kShortCapacity},
      {"FitWidthWith 5 *", [](TextBase& s) { FitWidthWith(s, 5, '*'); }, "ab", "ab***"},
      {"FitWidthWith 2 *", [](TextBase& s) { FitWidthWith(s, 2, '*'); }, "abcdef", "ab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.helper) + " \"" + c.text + "\" capacity " + std::to_string(c.capacity));
    // A fresh field for each row, since the helpers change it in place. No row's text is longer
    // than its capacity, so a cut seen in the result comes from the helper.
    Field field(c.capacity, c.text);
    TextBase& s = field.Get();
    c.apply(s);
    EXPECT_EQ(s.Str(), c.expected);
    // Also catches a row whose capacity Field does not know, because that row would have been
    // given a Text.
    EXPECT_EQ(s.Capacity(), c.capacity);
  }
  EXPECT_EQ(Squashed(" a  b\t").Str(), "a b");
  EXPECT_EQ(SquashedUpper(" a  b\t").Str(), "A B");
}

TEST(StringHelpers, ReplaceAndTabs) {
  struct Case {
    const char* call;
    std::function<bool(TextBase&)> apply;
    std::string text;
    std::string expected;
    bool result;
    int capacity = kMaxText;
  };
  // Takes the new text first and the old one second, as ReplaceFirst does. The inner lambda
  // captures copies because it is stored in the table and called after these parameters are gone.
  auto replace = [](std::string newText, std::string oldText) {
    return [newText, oldText](TextBase& s) { return ReplaceFirst(newText, oldText, s); };
  };
  // ExpandTabs is given a result only to fit the table, so the true in the tab rows checks
  // nothing. Stops lie at multiples of the width. With width 7 and 150 a's, the first tab fills
  // 151 to 154, z lands on 155, and the second tab would reach 161 but is cut at 160, leaving 5
  // blanks.
  auto expand = [](int width) {
    return [width](TextBase& s) {
      ExpandTabs(s, width);
      return true;
    };
  };
  // When the guard fires, this replaces the whole text and ReplaceFirst returns false.
  const std::string guard = "***programmer error***";
  // In these rows the guard fires when the text is full and the new text is longer than the old
  // and begins with it. Otherwise a full text is changed and cut: x and 254 dots with yx for x
  // would be 256 characters, so the last dot goes. One short of full, the result just fits and
  // nothing is lost.
  const std::vector<Case> cases = {
      {"one character over one character", replace("o", "a"), "banana", "bonana", true},
      {"longer over shorter", replace("cat", "dog"), "hotdog dog", "hotcat dog", true},
      {"empty new", replace("", "an"), "banana", "bana", true},
      {"empty old never occurs", replace("x", ""), "abc", "abc", false},
      {"old absent", replace("x", "z"), "abc", "abc", false},
      {"case-sensitive", replace("x", "A"), "abc", "abc", false},
      {"guard on a full text", replace("xx", "x"), Blanks(100) + "x" + Blanks(154), guard, false},
      {"guard when new begins with old", replace("ab!", "ab"), "ab" + Repeat('.', 253), guard, false},
      {"no guard one short of full", replace("xx", "x"), "x" + Repeat('.', 253), "xx" + Repeat('.', 253), true},
      {"full, new not beginning with old", replace("yx", "x"), "x" + Repeat('.', 254), "yx" + Repeat('.', 253), true},
      {"full, one character overwrite", replace("x", "x"), "x" + Repeat('.', 254), "x" + Repeat('.', 254), true},
      {"full, shrinking", replace("b", "ab"), "ab" + Repeat('.', 253), "b" + Repeat('.', 253), true},
      {"line: guard at 160", replace("xx", "x"), "x" + Repeat('.', 159), guard, false, kLineCapacity},
      {"line: cut at 160", replace("yx", "x"), "x" + Repeat('.', 159), "yx" + Repeat('.', 158), true, kLineCapacity},
      {"line: grows to 160", replace("xx", "x"), "x" + Repeat('.', 158), "xx" + Repeat('.', 158), true, kLineCapacity},
      {"tabs 8", expand(8), "a\tb", "a" + Blanks(7) + "b", true},
      {"tabs 8, column 1", expand(8), "\tb", Blanks(8) + "b", true},
      {"tabs 8, column 8", expand(8), "1234567\tb", "1234567 b", true},
      {"tabs 8, two tabs", expand(8), "a\t\tb", "a" + Blanks(15) + "b", true},
      {"tabs 4, at the end", expand(4), "a\t", "a   ", true},
      {"tabs 0 counts as 1", expand(0), "a\tb\t\tc", "a b  c", true},
      {"tabs 40 counts as 31", expand(40), "\ta\tb", Blanks(31) + "a" + Blanks(30) + "b", true},
      {"no tab", expand(8), "a  b", "a  b", true},
      {"tabs cut at 255", expand(8), Repeat('a', 250) + "\t\tz", Repeat('a', 250) + Blanks(5), true},
      {"line: tabs cut at 160", expand(7), Repeat('a', 150) + "\tz\t", Repeat('a', 150) + Blanks(4) + "z" + Blanks(5),
       true, kLineCapacity},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    Field field(c.capacity, c.text);
    TextBase& s = field.Get();
    // The change happens inside this expectation, so it has to come before the text is compared.
    EXPECT_EQ(c.apply(s), c.result);
    EXPECT_EQ(s.Str(), c.expected);
  }
}

// Replacing every occurrence in a loop ends: either no old text is left or
// the guard fires on a full text.
TEST(StringHelpers, ReplacementLoopsEnd) {
  // Each round replaces the first a with two and so adds one character. After 60 rounds the line
  // is full at 160, and the next call fires the guard.
  LineText line(Repeat('a', 100));
  int rounds = 0;
  while (ReplaceFirst("aa", "a", line) && rounds < 1000) ++rounds;
  // The limit turns a loop that would never end into a failure. It is the false result that stops
  // the loop, not a lack of matches, since the guard text itself contains an a.
  EXPECT_LT(rounds, 1000);
  EXPECT_EQ(line.Str(), "***programmer error***");

  Text text("a\tb\tc");
  // Needs no round counter: each success removes one tab and puts in a blank, which is never
  // matched again. Two calls succeed and the third finds no tab.
  while (ReplaceFirst(" ", "\t", text)) {
  }
  EXPECT_EQ(text.Str(), "a b c");
}

}  // namespace
}  // namespace tarnwick
