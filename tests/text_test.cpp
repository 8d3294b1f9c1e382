// Texts as characters: decoding in both character sets, writing back every
// byte unchanged, storage widths, and the editing operations on texts whose
// characters take more than one byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "text/strings.h"
#include "text/text.h"
#include "text/text_reference.h"

namespace tarnwick {
namespace {

Text Decoded(std::string_view bytes, Charset charset = Charset::kUtf8) {
  Text t;
  AssignDecoded(t, bytes, charset);
  return t;
}

TEST(Text, DecodesCountsAndWritesBack) {
  struct Case {
    const char* name;
    std::string bytes;
    Charset charset;
    int length;  // characters
    int width;   // bytes per character stored
  };
  const std::vector<Case> cases = {
      {"ASCII", "plain text", Charset::kUtf8, 10, 1},
      {"accents", "M\xC3\xBCller \xC3\xA9t\xC3\xA9", Charset::kUtf8, 10, 2},
      {"Cyrillic", "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0", Charset::kUtf8, 6, 2},
      {"Greek", "\xCE\xB1\xCE\xB2\xCE\xB3", Charset::kUtf8, 3, 2},
      {"CJK", "\xE6\x9D\xB1\xE4\xBA\xAC", Charset::kUtf8, 2, 2},
      {"emoji",
       "a\xF0\x9F\x98\x80"
       "b",
       Charset::kUtf8, 3, 4},
      {"euro", "\xE2\x82\xAC", Charset::kUtf8, 1, 2},
      {"lone continuation byte",
       "a\x80"
       "b",
       Charset::kUtf8, 3, 1},
      {"truncated sequence", "a\xE2\x82", Charset::kUtf8, 3, 1},
      {"truncated before a character", "\xE2\x82\xC3\xA9", Charset::kUtf8, 3, 2},
      {"overlong slash", "\xC0\xAF", Charset::kUtf8, 2, 1},
      {"overlong three bytes", "\xE0\x80\xAF", Charset::kUtf8, 3, 1},
      {"surrogate", "\xED\xA0\x80", Charset::kUtf8, 3, 1},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", Charset::kUtf8, 4, 1},
      {"FE and FF", "\xFE\xFFx", Charset::kUtf8, 3, 1},
      {"bytes: UTF-8 is bytes", "M\xC3\xBCller", Charset::kBytes, 7, 1},
      {"bytes: high bytes", "\xFE\xFF\x80", Charset::kBytes, 3, 1},
  };
  for (const Case& c : cases) {
    const Text t = Decoded(c.bytes, c.charset);
    EXPECT_EQ(t.Length(), c.length) << c.name;
    EXPECT_EQ(t.Width(), c.width) << c.name;
    EXPECT_EQ(t.Str(), c.bytes) << c.name;
  }
}

// Decoding bytes into a line or a working text, against the library's
// reference decoder (one character at a time by the rules): the characters
// and how many bytes they take.
void ExpectDecodedAsTheRules(std::string_view bytes, int capacity) {
  LineText line, lineByRules;
  Text text, textByRules;
  TextBase& fast = capacity == kLineCapacity ? static_cast<TextBase&>(line) : text;
  TextBase& slow = capacity == kLineCapacity ? static_cast<TextBase&>(lineByRules) : textByRules;
  const std::size_t taken = reference::AssignDecoded(slow, bytes, Charset::kUtf8);
  ASSERT_EQ(AssignDecoded(fast, bytes, Charset::kUtf8), taken);
  ASSERT_EQ(fast.View(), slow.View());
  // The narrowest storage the characters allow, as a new value always has.
  ASSERT_EQ(fast.Width(), slow.Width());
}

// Lines of ASCII and two-byte characters are decoded sixteen bytes at a
// time; whatever else a block holds, where a character crosses from one
// block to the next, and the cut at the capacity must come out as the
// rules say.
TEST(Text, DecodingManyBytesAtOnce) {
  const std::string zhe = "\xD0\x96";       // a two-byte character
  const std::string euro = "\xE2\x82\xAC";  // three bytes
  const std::string smile = "\xF0\x9F\x98\x80";
  const std::string a15(15, 'a');
  struct Case {
    const char* name;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"all ASCII", std::string(40, 'x')},
      {"two-byte characters only",
       [&] {
         std::string s;
         for (int k = 0; k < 70; ++k) s += zhe;
         return s;
       }()},
      {"a pair across two blocks", a15 + zhe + std::string(30, 'b')},
      {"a pair at the very end", std::string(31, 'c') + zhe},
      {"a lead at the end without its continuation", std::string(31, 'c') + "\xD0"},
      {"a lone continuation byte in a block", "ab" + zhe + "\x96" + std::string(20, 'd')},
      {"a lead without its continuation in a block",
       "ab\xD0"
       "c" +
           zhe + std::string(20, 'd')},
      {"overlong leads C0 and C1", "\xC0\xAF\xC1\x80" + zhe + std::string(20, 'e')},
      {"a three-byte character in a block", zhe + euro + zhe + std::string(20, 'f')},
      {"a four-byte character in a block", zhe + smile + zhe + std::string(20, 'f')},
      {"bytes F5 to FF", zhe + "\xF5\xFE\xFF" + std::string(20, 'g')},
      {"cut at 160 inside a run of pairs",
       [&] {
         std::string s;
         for (int k = 0; k < 200; ++k) s += zhe;
         return s;
       }()},
      {"cut at 160 just before a four-byte character", std::string(159, 'h') + zhe + smile},
      // The last sixteen or fewer bytes of a line are decoded as one block.
      {"a last block of pairs", std::string(17, 'i') + zhe + zhe + zhe + "jk"},
      {"a last block of sixteen bytes ending in a lead", std::string(32, 'i') + std::string(15, 'j') + "\xD0"},
      {"a last block with a three-byte character", std::string(17, 'i') + zhe + euro + "k"},
      {"a line of fewer than sixteen bytes", "ab" + zhe + "c"},
      // Where the processor allows, thirty-two bytes at a time, sixteen
      // where those do not decode.
      {"a pair across two blocks of thirty-two", std::string(31, 'l') + zhe + std::string(40, 'm')},
      {"a lead at the end of thirty-two without its continuation",
       std::string(31, 'l') + "\xD0" + std::string(40, 'm')},
      {"a three-byte character in the second sixteen", std::string(20, 'n') + euro + std::string(40, 'o')},
      {"a lone continuation in the second sixteen", zhe + std::string(20, 'n') + "\x80" + std::string(40, 'o')},
  };
  for (const Case& c : cases) {
    for (const int capacity : {kLineCapacity, kMaxText}) {
      SCOPED_TRACE(std::string(c.name) + ", capacity " + std::to_string(capacity));
      ExpectDecodedAsTheRules(c.bytes, capacity);
    }
  }

  // Random lines of the bytes that matter to the rules.
  std::mt19937 random(99);
  const std::vector<std::string> pieces = {
      "a",    " ",    "~",    zhe,    "\xC3\xA9", "\xDF\xBF", "\xC2\x80",     euro,       smile,
      "\x80", "\xBF", "\xC0", "\xC1", "\xD0",     "\xE0",     "\xED\xA0\x80", "\xF4\x90", "\xFF"};
  for (int round = 0; round < 20000; ++round) {
    std::string bytes;
    const int count = static_cast<int>(random() % 200);
    for (int k = 0; k < count; ++k) {
      // Mostly ASCII and pairs, as a text in the usual languages is.
      const std::size_t pick = random() % 4 != 0 ? random() % 6 : random() % pieces.size();
      bytes += pieces[pick];
    }
    SCOPED_TRACE(round);
    ExpectDecodedAsTheRules(bytes, round % 2 == 0 ? kLineCapacity : kMaxText);
    if (HasFatalFailure()) return;
  }
  // Runs of three-byte characters (Chinese, say), which are decoded one at
  // a time for a stretch before the blocks are tried again, among runs of
  // ASCII and pairs, cut at the capacity within them.
  const std::string han = "\xE4\xB8\x80";
  for (int round = 0; round < 5000; ++round) {
    std::string bytes;
    const int count = static_cast<int>(random() % 220);
    bool runOfHan = false;
    for (int k = 0; k < count; ++k) {
      if (random() % 12 == 0) runOfHan = !runOfHan;
      bytes += runOfHan ? (random() % 9 != 0 ? han : pieces[random() % pieces.size()]) : pieces[random() % 6];
    }
    SCOPED_TRACE(round);
    ExpectDecodedAsTheRules(bytes, round % 2 == 0 ? kLineCapacity : kMaxText);
    if (HasFatalFailure()) return;
  }
}

// Lines of every length up to well past two blocks of thirty-two bytes, of
// ASCII alone or of ASCII and pairs mixed so that pairs cross every block
// boundary, with one piece that is not ASCII or a whole pair at every place
// (or none): a line of ASCII is told by its blocks of sixteen, and the
// last block of a line is decoded from where the others stopped, and a
// piece there, a lead at the very end or a continuation at the start of
// what is left must come out as the rules say. Each line is read from a
// buffer of its exact size, so that the sanitizer build catches a read past
// its end. Decoding into a text that already holds a wider value, too.
TEST(Text, DecodingEveryLengthAndPlace) {
  const std::vector<std::string> pieces = {
      "", "\x80", "\xD0", "\xC1\xBF", "\xE2\x82\xAC", "\xE0\x80", "\xF0\x9F\x98\x80", "\xFF", "\xDF\xBF"};
  for (std::size_t length = 0; length <= 100; ++length) {
    for (const bool ascii : {false, true}) {
      std::string line;
      for (std::size_t k = 0; line.size() < length; ++k) line += ascii || (k * 7 + length) % 3 == 0 ? "a" : "\xD0\x96";
      line.resize(length);  // may end in a lead
      for (const std::string& piece : pieces) {
        for (std::size_t at = 0; at <= line.size(); at += piece.empty() ? line.size() + 1 : 1) {
          const std::string text = line.substr(0, at) + piece + line.substr(at);
          const std::vector<char> exact(text.begin(), text.end());
          const std::string_view bytes(exact.data(), exact.size());
          SCOPED_TRACE("length " + std::to_string(length) + ", piece at " + std::to_string(at));
          ExpectDecodedAsTheRules(bytes, kLineCapacity);
          ExpectDecodedAsTheRules(bytes, kMaxText);
          LineText wide(std::u32string(100, U'\u0431'));
          LineText byRules(std::u32string(3, U'\U0001F600'));
          ASSERT_EQ(AssignDecoded(wide, bytes, Charset::kUtf8),
                    reference::AssignDecoded(byRules, bytes, Charset::kUtf8));
          ASSERT_EQ(wide.View(), byRules.View());
          ASSERT_EQ(wide.Width(), byRules.Width());
          if (HasFatalFailure()) return;
        }
      }
    }
  }
}

TEST(Text, CharacterValues) {
  const Text t = Decoded("\xC3\xA9\x80\xF0\x9F\x98\x80");
  EXPECT_EQ(t.At(1), Char{0xE9});
  EXPECT_EQ(t.At(2), ByteChar(0x80));
  EXPECT_TRUE(IsKeptByte(t.At(2)));
  EXPECT_EQ(t.At(3), Char{0x1F600});
  EXPECT_EQ(t.At(4), Char{0});
  // The same kept byte reads the same in a one-byte and a wider text.
  EXPECT_EQ(Decoded("\x80").At(1), t.At(2));
  EXPECT_EQ(Text("\x80").At(1), t.At(2));
}

TEST(Text, CutsAtTheCapacityInCharacters) {
  std::string cyrillic;
  for (int i = 0; i < 170; ++i) cyrillic += "\xD0\xB6";
  LineText line;
  AssignDecoded(line, cyrillic, Charset::kUtf8);
  EXPECT_EQ(line.Length(), kLineCapacity);
  EXPECT_EQ(line.Str(), cyrillic.substr(0, 2 * kLineCapacity));
  std::string emoji;
  for (int i = 0; i < 161; ++i) emoji += "\xF0\x9F\x98\x80";
  AssignDecoded(line, emoji, Charset::kUtf8);
  EXPECT_EQ(line.Length(), kLineCapacity);
  EXPECT_EQ(line.Str(), emoji.substr(0, 4 * kLineCapacity));
}

TEST(Text, EditingWholeCharacters) {
  Text t = Decoded("\xC3\xABx");  // ëx
  t.Insert(2, "ab");
  EXPECT_EQ(t.Str(),
            "\xC3\xAB"
            "abx");
  t.Erase(1, 1);
  EXPECT_EQ(t.Str(), "abx");
  EXPECT_EQ(t.Width(), 2);  // no change narrows the storage; a new value does
  // Putting a wide character into a narrow text widens it; the rest stays.
  t.Set(2, Char{0x416});
  EXPECT_EQ(t.Str(), "a\xD0\x96x");
  t.Append(Char{0x1F600});
  EXPECT_EQ(t.Str(), "a\xD0\x96x\xF0\x9F\x98\x80");
  EXPECT_EQ(t.Width(), 4);
  EXPECT_EQ(t.Sub(2, 2).Str(), "\xD0\x96x");
  // A new value narrows the text again.
  t = "plain";
  EXPECT_EQ(t.Width(), 1);
  EXPECT_EQ(t.Str(), "plain");
  // Inserting a view of the text itself.
  Text w = Decoded("\xCE\xB1\xCE\xB2");
  w.Insert(2, w.View());
  EXPECT_EQ(w.Str(), "\xCE\xB1\xCE\xB1\xCE\xB2\xCE\xB2");
  w.Assign(w.Sub(2, 2));
  EXPECT_EQ(w.Str(), "\xCE\xB1\xCE\xB2");
  // Copies own their characters.
  const LineText copy = w;
  w.Set(1, 'z');
  EXPECT_EQ(copy.Str(), "\xCE\xB1\xCE\xB2");
}

TEST(Text, ViewsCompareAndSearchByCharacter) {
  const Text wide = Decoded(
      "a\xC3\xA9"
      "b");
  Text narrow("xab");
  EXPECT_EQ(wide.View().find(TextView("b")), 2u);
  EXPECT_EQ(wide.View().find(Char{0xE9}), 1u);
  EXPECT_EQ(narrow.View().find(Char{0xE9}), TextView::npos);
  narrow.Set(1, 0xE9);
  narrow.Erase(2, 1);
  narrow.Insert(1, "a");
  EXPECT_TRUE(narrow.View() == wide.View());
  EXPECT_FALSE(wide.View() == TextView("a\xC3\xA9"
                                       "b"));  // bytes are not the characters
}

// Texts of each storage width searched for patterns of each width, drawn
// from small alphabets so that first and last characters fit often and the
// places in between decide; from every start, against the plain search.
TEST(Text, SearchesAsTheReferenceFinds) {
  const Char kept = ByteChar(0xE9);
  const std::u32string alphabets[] = {
      {U'a', U'b', U' ', kept},
      {U'a', U'\u0431', U' ', kept, U'\u00e9'},
      {U'a', U'\U0001F600', U'\u0431', U' '},
  };
  std::mt19937 random(41);
  const auto draw = [&](const std::u32string& alphabet, int most) {
    std::u32string s(std::uniform_int_distribution<std::size_t>(0, static_cast<std::size_t>(most))(random), U' ');
    for (Char& c : s) c = alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(random)];
    return s;
  };
  for (int round = 0; round < 20000; ++round) {
    const Text text(TextView(draw(alphabets[round % 3], 160)));
    const Text pattern(TextView(draw(alphabets[(round / 3) % 3], round % 7 == 0 ? 20 : 4)));
    const std::size_t pos = std::uniform_int_distribution<std::size_t>(0, text.View().size() + 1)(random);
    ASSERT_EQ(text.View().find(pattern.View(), pos), reference::Find(text.View(), pattern.View(), pos))
        << "round " << round << ", widths " << text.Width() << " and " << pattern.Width();
  }
}

TEST(Text, HelpersCountCharacters) {
  const Text t = Decoded("\xC3\xA4\xC3\xB6 \xD0\xB6\t\xE2\x82\xAC");
  EXPECT_EQ(CharPosFrom(' ', 1, t.View()), 3);
  EXPECT_EQ(TextPosWithin(Decoded("\xD0\xB6").View(), t.View(), 1, 70), 4);
  EXPECT_EQ(FirstNotIn(Decoded("\xC3\xA4\xC3\xB6").View(), t.View()), 3);
  EXPECT_EQ(CountWords(t.View()), 3);
  EXPECT_EQ(ExtractWord(t.View(), 2).Str(), "\xD0\xB6");
  Text expanded = t;
  ExpandTabs(expanded, 8);
  EXPECT_EQ(expanded.Str(), "\xC3\xA4\xC3\xB6 \xD0\xB6    \xE2\x82\xAC");
  Text replaced = t;
  EXPECT_TRUE(ReplaceFirst("oe", Decoded("\xC3\xB6").View(), replaced));
  EXPECT_EQ(replaced.Str(), "\xC3\xA4oe \xD0\xB6\t\xE2\x82\xAC");
  Text upper = Decoded("\xC3\xA9t\xC3\xA9");
  UpperCase(upper);  // ASCII only
  EXPECT_EQ(upper.Str(), "\xC3\xA9T\xC3\xA9");
}

// Any bytes, in either character set, come back unchanged.
TEST(Text, EveryByteStringRoundTrips) {
  std::mt19937 random(99);
  std::uniform_int_distribution<int> byte(0, 255), size(0, 255);
  for (int round = 0; round < 2000; ++round) {
    std::string bytes(static_cast<std::size_t>(size(random)), ' ');
    for (char& c : bytes) c = static_cast<char>(byte(random));
    for (const Charset charset : {Charset::kBytes, Charset::kUtf8}) {
      Text t;
      AssignDecoded(t, bytes, charset);
      if (t.Length() < kMaxText)
        ASSERT_EQ(t.Str(), bytes);
      else
        ASSERT_EQ(bytes.substr(0, t.Str().size()), t.Str());
    }
  }
}

// Every change of a text's content marks it as touched, so that a kept copy
// of it (the undo history's) need be compared only with touched texts;
// reading leaves the mark as it is.
TEST(Text, EveryChangeTouchesTheText) {
  struct Case {
    const char* name;
    std::string start;
    void (*change)(LineText&);
    bool touches;
  };
  const std::vector<Case> cases = {
      {"Set", "abc", [](LineText& t) { t.Set(2, 'x'); }, true},
      {"Set widening", "abc", [](LineText& t) { t.Set(2, Char{0x416}); }, true},
      {"Assign", "abc", [](LineText& t) { t.Assign("abd"); }, true},
      {"Assign wide", "abc", [](LineText& t) { t.Assign(std::u32string(U"a\u0431c")); }, true},
      {"operator=", "abc", [](LineText& t) { t = "xyz"; }, true},
      {"copy", "abc", [](LineText& t) { t = LineText("xyz"); }, true},
      {"Append", "abc", [](LineText& t) { t.Append('d'); }, true},
      {"Append text", "abc", [](LineText& t) { t.Append(TextView("de")); }, true},
      {"Insert", "abc", [](LineText& t) { t.Insert(1, "z"); }, true},
      {"Erase", "abc", [](LineText& t) { t.Erase(2, 1); }, true},
      {"ReplaceAll", "abc", [](LineText& t) { t.ReplaceAll('a', 'b'); }, true},
      {"ReplaceAll wide", "abc", [](LineText& t) { t.ReplaceAll('a', Char{0x416}); }, true},
      {"Truncate", "abc", [](LineText& t) { t.Truncate(1); }, true},
      {"Clear", "abc", [](LineText& t) { t.Clear(); }, true},
      {"View, At, Sub, Str", "abc",
       [](LineText& t) {
         (void)t.View();
         (void)t.At(1);
         (void)t.Sub(1, 2);
         (void)t.Str();
       },
       false},
      {"Truncate beyond the end", "abc", [](LineText& t) { t.Truncate(5); }, false},
      {"Erase nothing", "abc", [](LineText& t) { t.Erase(4, 2); }, false},
      {"Append to a full text", std::string(kLineCapacity, 'a'), [](LineText& t) { t.Append('b'); }, false},
  };
  for (const Case& c : cases) {
    LineText t(c.start);
    EXPECT_TRUE(t.Touched()) << c.name;  // a new value is a change
    t.ClearTouched();
    c.change(t);
    EXPECT_EQ(t.Touched(), c.touches) << c.name;
  }
  // A wide text too.
  LineText wide(std::u32string(U"\u0431\u0432"));
  wide.ClearTouched();
  wide.Erase(1, 1);
  EXPECT_TRUE(wide.Touched());
}

TEST(Text, OneByteTextsCostWhatTheyDid) {
  // The characters of a one-byte text stand inside the record itself.
  EXPECT_LE(sizeof(LineText), static_cast<std::size_t>(kLineCapacity) + 24);
}

}  // namespace
}  // namespace tarnwick

namespace tarnwick {
namespace {

// The encoding of wide texts many characters at a time agrees with the
// encoding of one character after another, whatever the mix.
TEST(Text, WideTextsEncodeAsCharacterByCharacter) {
  std::mt19937 random(77);
  const std::u32string kinds[] = {U"abc ~", U"äßЖяé", U"€\u07FF\u0800", U"\U0001F600"};
  std::uniform_int_distribution<int> size(0, kLineCapacity), pick(0, 99);
  for (int round = 0; round < 2000; ++round) {
    std::u32string chars(static_cast<std::size_t>(size(random)), U'a');
    const int ascii = pick(random), pairs = pick(random);  // how often each kind comes
    for (Char& c : chars) {
      const int p = pick(random);
      const std::u32string& kind = p < ascii               ? kinds[0]
                                   : p < ascii + pairs / 2 ? kinds[1]
                                   : p % 7 == 0            ? kinds[3]
                                                           : kinds[2];
      c = kind[static_cast<std::size_t>(pick(random)) % kind.size()];
      if (p % 11 == 0) c = ByteChar(static_cast<unsigned char>(0x80 + p));  // a kept byte
    }
    const LineText text{TextView(chars)};
    std::string expected(chars.size() * kMaxCharBytes, '\0');
    expected.resize(static_cast<std::size_t>(reference::EncodeTo(text.View(), expected.data()) - expected.data()));
    ASSERT_EQ(text.Str(), expected) << round;
  }
}

// Texts of every length up to past three blocks of sixteen characters, of
// ASCII and characters below U+0800, with one that is neither (a kept byte,
// U+0800 and beyond) at every place or none: the last fewer than sixteen
// are encoded again over what came before them. Each is written into room
// of exactly three bytes a character, what the saving of a line gives, so
// that the sanitizer build catches a write past it.
TEST(Text, EncodingEveryLengthAndPlace) {
  const std::u32string base = U"a\u0416b\u00e9\u044f~ \u00dfc\u07ff";
  const Char pieces[] = {0, U'\u20ac', U'\u0800', U'\uffff', ByteChar(0x80), ByteChar(0xff)};
  for (std::size_t n = 0; n <= 70; ++n) {
    std::u32string chars;
    for (std::size_t k = 0; k < n; ++k) chars += base[(k * 5 + n) % base.size()];
    for (const Char piece : pieces) {
      for (std::size_t at = 0; at < std::max<std::size_t>(n, 1); at += piece == 0 ? n + 1 : 1) {
        std::u32string line = chars;
        if (piece != 0 && at < n) line[at] = piece;
        const LineText text{TextView(line)};
        std::string expected(n * kMaxCharBytes, '\0');
        expected.resize(static_cast<std::size_t>(reference::EncodeTo(text.View(), expected.data()) - expected.data()));
        std::vector<char> room(3 * n);
        char* end = EncodeTo(text.View(), room.data());
        ASSERT_EQ(std::string(room.data(), end), expected) << n << " characters, piece at " << at;
      }
    }
  }
}

// piece put before 1-based position at of model, cut to a line's capacity.
std::u32string Spliced(const std::u32string& model, int at, const std::u32string& piece) {
  const auto cut = static_cast<std::size_t>(at - 1);
  return (model.substr(0, cut) + piece + model.substr(cut)).substr(0, kLineCapacity);
}

// Wide texts keep their characters in place while they fit, else in a block
// with room for their length: random edits that grow, shrink, widen and
// narrow a line, and that take their text from the line itself, agree with a
// plain string of characters.
TEST(Text, WideBlocksGrowWithTheText) {
  std::mt19937 random(2024);
  const std::u32string alphabet = U"ab €Жä😀\t";
  std::uniform_int_distribution<std::size_t> letter(0, alphabet.size() - 1);
  std::uniform_int_distribution<int> op(0, 7), count(0, 60);
  for (int round = 0; round < 300; ++round) {
    LineText text;
    std::u32string model;
    for (int step = 0; step < 60; ++step) {
      const auto pos = [&](int extra) {
        return std::uniform_int_distribution<int>(1, static_cast<int>(model.size()) + extra)(random);
      };
      std::u32string piece(static_cast<std::size_t>(count(random)), U'a');
      for (Char& c : piece) c = alphabet[letter(random)];
      switch (op(random)) {
        case 0:  // append, cut at the capacity
          text.Append(TextView(piece));
          model = (model + piece).substr(0, kLineCapacity);
          break;
        case 1: {  // insert
          const int at = pos(1);
          text.Insert(at, TextView(piece));
          model = Spliced(model, at, piece);
          break;
        }
        case 2:  // one character more
          text.Append(piece.empty() ? Char{'x'} : piece[0]);
          if (model.size() < static_cast<std::size_t>(kLineCapacity)) model += piece.empty() ? U'x' : piece[0];
          break;
        case 3:  // erase
          if (!model.empty()) {
            const int at = pos(0), n = count(random);
            text.Erase(at, n);
            model.erase(static_cast<std::size_t>(at - 1), static_cast<std::size_t>(n));
          }
          break;
        case 4:  // overwrite one
          if (!model.empty() && !piece.empty()) {
            const int at = pos(0);
            text.Set(at, piece[0]);
            model[static_cast<std::size_t>(at - 1)] = piece[0];
          }
          break;
        case 5:  // a part of itself
          if (!model.empty()) {
            const int at = pos(0), n = count(random);
            text = text.Sub(at, n);
            model = model.substr(static_cast<std::size_t>(at - 1), static_cast<std::size_t>(n));
          }
          break;
        case 6:  // a new value
          text = TextView(piece);
          model = piece;
          break;
        default:  // itself inserted into itself
          if (!model.empty()) {
            const int at = pos(1);
            text.Insert(at, text.View());
            model = Spliced(model, at, model);
          }
          break;
      }
      ASSERT_EQ(text.View(), TextView(model)) << round << " " << step;
    }
  }
}

}  // namespace
}  // namespace tarnwick
