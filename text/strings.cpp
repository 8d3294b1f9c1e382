#include "text/strings.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <cwctype>
#include <string>

#include "text/simd.h"

namespace tarnwick {

namespace {

constexpr Char kBlank = ' ';
constexpr Char kTab = '\t';
constexpr Char kReturn = '\r';

// Patterns and character sets are read only up to this many characters.
constexpr std::size_t kPatternLimit = 31;

// What a full text becomes when a replacement would only make it grow again;
// it ends replacement loops that would otherwise never stop.
constexpr std::string_view kReplaceGuardText = "***programmer error***";

// The character at 0-based index i.
Char CharAt(TextView s, std::size_t i) { return s[i]; }

// Replaces every run of `run` blanks by one blank, again and again until
// no such run is left.
void ShrinkRuns(TextBase& s, int run) {
  const std::string blanks(static_cast<std::size_t>(run), ' ');
  ReplaceFirstRepeatedly(" ", blanks, s, -1);
}

// The repeated leftmost replacement on buffer[0, length), in place. What is
// done lies at the front and holds no occurrence; what is still to be read
// follows it. The leftmost occurrence of the whole text is then the one that
// ends first, found as its last character is moved over; the new text is
// put back in front of what is still to be read, so that an occurrence it
// forms with what precedes it is found in turn. The new text is no longer
// than the old, so the read position never falls behind the write position.
template <typename T>
long ReplaceInBuffer(T* buffer, int& length, const T* oldChars, int m, const T* newChars, int k, long limit) {
  int written = 0;
  int read = 0;
  long count = 0;
  const T last = oldChars[m - 1];
  while (read < length) {
    const T c = buffer[read++];
    buffer[written++] = c;
    if (c != last || written < m || !std::equal(oldChars, oldChars + m - 1, buffer + written - m)) continue;
    written -= m;
    read -= k;
    std::copy(newChars, newChars + k, buffer + read);
    if (++count == limit) break;
  }
  std::copy(buffer + read, buffer + length, buffer + written);
  length = written + (length - read);
  return count;
}

template <typename T>
void Unpacked(TextView s, T* out) {
  for (std::size_t i = 0; i < s.size(); ++i) out[i] = static_cast<T>(s[i]);
}

// Characters of room a buffer of the replacements has beyond kMaxText, so
// that a stretch is moved and a run written sixteen bytes at a time.
constexpr int kSlack = 16;
static_assert(kMaxText + kSlack >= (kMaxText + 63) / 64 * 64);

#if defined(TARNWICK_SSE2)
// One bit for each of the sixteen characters of T from at that is c.
template <typename T>
inline uint32_t EqualMarks(const char* at, __m128i spread) {
  const auto* from = reinterpret_cast<const __m128i*>(at);
  if constexpr (sizeof(T) == 1)
    return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(from), spread)));
  return static_cast<uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(_mm_cmpeq_epi16(_mm_loadu_si128(from), spread),
                                                                 _mm_cmpeq_epi16(_mm_loadu_si128(from + 1), spread))));
}

template <typename T>
inline __m128i Spread(T c) {
  return sizeof(T) == 1 ? _mm_set1_epi8(static_cast<char>(c)) : _mm_set1_epi16(static_cast<short>(c));
}
#endif

// Marks in bits (one bit a character, from the lowest of bits[0]; the bits
// start cleared) the characters of buffer[0, size) that are c: sixteen at a
// time by one compare. buffer has room up to the next multiple of 64
// characters beyond size (the buffers here have kMaxText + kSlack).
template <typename T>
void MarkEqual(const T* buffer, int size, T c, uint64_t* bits) {
#if defined(TARNWICK_SSE2)
  if constexpr (sizeof(T) <= 2) {
    const __m128i spread = Spread(c);
    // A word of marks at a time, from four blocks; the last word may reach
    // into the room beyond the characters: its marks there are dropped.
    for (int i = 0; i < size; i += 64) {
      const char* at = reinterpret_cast<const char*>(buffer + i);
      constexpr int kBlock = 16 * static_cast<int>(sizeof(T));
      bits[i >> 6] |= uint64_t{EqualMarks<T>(at, spread)} | uint64_t{EqualMarks<T>(at + kBlock, spread)} << 16 |
                      uint64_t{EqualMarks<T>(at + 2 * kBlock, spread)} << 32 |
                      uint64_t{EqualMarks<T>(at + 3 * kBlock, spread)} << 48;
    }
    if ((size & 63) != 0) bits[size >> 6] &= (uint64_t{1} << (size & 63)) - 1;
    return;
  }
#endif
  for (int i = 0; i < size; ++i) {
    if (buffer[i] == c) bits[i >> 6] |= uint64_t{1} << (i & 63);
  }
}

// Sixteen bytes from one place to another that does not overlap it.
inline void Move16(void* to, const void* from) {
#if defined(TARNWICK_SSE2)
  _mm_storeu_si128(static_cast<__m128i*>(to), _mm_loadu_si128(static_cast<const __m128i*>(from)));
#else
  std::memcpy(to, from, 16);
#endif
}

// The blocks of sixteen bytes that hold the first count characters of from,
// moved to another place that does not overlap it (both have room for the
// last block). The empty statement keeps the compiler from making a call to
// memcpy of the loop (a string move, here), which costs more than the one
// or two blocks a stretch of a line takes.
template <typename T>
inline void MoveBlocks(T* to, const T* from, int count) {
  constexpr int kBlock = static_cast<int>(16 / sizeof(T));
  for (int k = 0; k < count; k += kBlock) {
    Move16(to + k, from + k);
    __asm__ volatile("");
  }
}

// The same, the sixteen bytes of block put in every block.
template <typename T>
inline void FillBlocks(T* to, const T* block, int count) {
  constexpr int kBlock = static_cast<int>(16 / sizeof(T));
  for (int k = 0; k < count; k += kBlock) {
    Move16(to + k, block);
    __asm__ volatile("");
  }
}

// n / d and n % d for n below 256 and d from 1 to 255, as a multiplication
// by d's reciprocal: ceil(65536 / d) gives them exactly there, since n / d
// is then off by less than 256 / 65536, less than the 1 / d by which the
// fraction of n / d stays below 1 (checked for every n and d below).
class Divider {
 public:
  explicit constexpr Divider(int d) : d_(d), reciprocal_((65536 + d - 1) / d) {}
  constexpr int Quotient(int n) const { return (n * reciprocal_) >> 16; }
  constexpr int Remainder(int n) const { return n - Quotient(n) * d_; }

 private:
  int d_;
  int reciprocal_;
};

constexpr bool DividesExactly() {
  for (int d = 1; d < 256; ++d) {
    const Divider divider(d);
    for (int n = 0; n < 256; ++n) {
      if (divider.Quotient(n) != n / d || divider.Remainder(n) != n % d) return false;
    }
  }
  return true;
}
static_assert(DividesExactly());

// Bits of a text of up to kMaxText characters, one a character.
constexpr int kBitWords = (kMaxText + 63) / 64;

// Each bit of the first kWords words of bits kept only where the bit n
// places below it (0 < n < 64) is set too, each word anded with the word
// below as it was. A fixed number of words, so that the loop is unrolled;
// a word that is clear stays so.
template <int kWords>
inline void AndShiftedUpIn(uint64_t* bits, int n) {
  uint64_t below = 0;
  for (int w = 0; w < kWords; ++w) {
    const uint64_t x = bits[w];
    bits[w] = x & ((x << n) | (below >> (64 - n)));
    below = x;
  }
}

// The same on the marks of a text of length characters (kBitWords words,
// those beyond the text clear): on two words where the text has no more,
// as most lines do, else on all.
inline void AndShiftedUp(uint64_t* bits, int n, int length) {
  if (length <= 128)
    AndShiftedUpIn<2>(bits, n);
  else
    AndShiftedUpIn<kBitWords>(bits, n);
}

// Whether any of the bits lo to hi (lo <= hi) is set.
inline bool AnyMarkIn(const uint64_t* bits, int lo, int hi) {
  for (int w = lo >> 6; w <= hi >> 6; ++w) {
    uint64_t x = bits[w];
    if (w == lo >> 6) x &= ~uint64_t{0} << (lo & 63);
    if (w == hi >> 6) x &= ~uint64_t{0} >> (63 - (hi & 63));
    if (x != 0) return true;
  }
  return false;
}

// The marks of c in buffer[0, length) anded with themselves moved up, m - 1
// places in all by doubling (m < 64): what is left marks, for each run of m
// or more, its characters from the m-th on, and only those.
template <typename T>
void MarkRunEnds(const T* buffer, int length, T c, int m, uint64_t* bits) {
  MarkEqual(buffer, length, c, bits);
  for (int have = 1; have < m;) {
    const int step = std::min(have, m - have);
    AndShiftedUp(bits, step, length);
    have += step;
  }
}

// ShortenRuns from the marks MarkRunEnds gives. The edges of the marks come
// in pairs, a run's start and the character after its end: both are taken
// in one step, a run that goes on into the next word finished there. Each
// stretch is moved as at least one block (out and buffer have the room).
template <typename T>
long ShortenMarkedRuns(const T* buffer, int length, int m, int k, const uint64_t* bits, T* out, int& written) {
  constexpr int kBlock = static_cast<int>(16 / sizeof(T));
  const int words = (length + 63) / 64;
  // Replacements of a run of r >= m, and what is left of it, from r - m; one
  // character less each time (blanks by one blank fewer) without a division.
  const Divider byDrop(m - k);
  const bool byOne = m - k == 1;
  long count = 0;
  int n = 0;
  int read = 0;
  // The run whose marks are [start, at): r - m = at - start - 1.
  const auto shorten = [&](int start, int at) {
    const int extra = at - start - 1;
    count += byOne ? extra + 1 : byDrop.Quotient(extra) + 1;
    const int kept = start - (m - 1) + (byOne ? k : k + byDrop.Remainder(extra));
    int i = 0;
    do {
      Move16(out + n + i, buffer + read + i);
      __asm__ volatile("");
      i += kBlock;
    } while (i < kept - read);
    n += kept - read;
    read = at;
  };
  int start = -1;       // of the marks of a run that goes on from the word before
  uint64_t before = 0;  // the mark of the character before the word
  for (int w = 0; w < words; ++w) {
    const uint64_t x = bits[w];
    uint64_t edges = x ^ ((x << 1) | before);
    before = x >> 63;
    if (start >= 0 && edges != 0) {
      shorten(start, (w << 6) + std::countr_zero(edges));
      edges &= edges - 1;
      start = -1;
    }
    while (edges != 0) {
      const int first = (w << 6) + std::countr_zero(edges);
      edges &= edges - 1;
      if (edges == 0) {
        start = first;
        break;
      }
      shorten(first, (w << 6) + std::countr_zero(edges));
      edges &= edges - 1;
    }
  }
  if (start >= 0) shorten(start, length);  // a run that reaches the end
  written = 0;
  if (count == 0) return 0;
  MoveBlocks(out + n, buffer + read, length - read);
  written = n + length - read;
  return count;
}

// Every run of c shortened as the repeated replacement of m of them by k < m
// of them leaves it: a run of r >= m loses m - k at each of the
// (r - m) / (m - k) + 1 replacements it takes, which leaves k + (r - m) %
// (m - k) of it. A shortened run never joins another (what stands between
// them is not c), so each run is shortened on its own. The runs of c are
// marked one bit a character; the marks anded with themselves moved up
// (m - 1 places in all, by doubling) leave, for each run of m or more, its
// characters from the m-th on, and only those: the runs shorter than m are
// not visited. What stands before a shortened run's end is moved to out in
// blocks of sixteen bytes (which may write past it into room that follows),
// the run's first characters with it. buffer has kSlack characters of room
// beyond kMaxText, out as many. Gives the number of replacements and the
// length of out in written; nothing is written when it is 0.
template <typename T>
long ShortenRuns(const T* buffer, int length, T c, int m, int k, T* out, int& written) {
  if (m > 63) return -1;  // longer than the shifts go: the general scan
  uint64_t bits[kBitWords] = {};
  MarkRunEnds(buffer, length, c, m, bits);
  return ShortenMarkedRuns(buffer, length, m, k, bits, out, written);
}

// The characters of s as values of T: copied as stored when the text stores
// them that wide, else one by one.
template <typename T>
void Load(TextView s, T* out) {
  if (static_cast<std::size_t>(s.Width()) == sizeof(T)) {
    if (!s.empty()) std::memcpy(out, s.Stored().data(), s.Stored().size());
    return;
  }
  Unpacked(s, out);
}

// Whether t is n >= 0 characters c.
inline bool IsRunOf(TextView t, Char c) {
  for (std::size_t i = 0; i < t.size(); ++i)
    if (t[i] != c) return false;
  return true;
}

// The result of a replacement, length characters of T, stored in s: in its
// own storage when it stores them as T (it is no longer than it was).
template <typename T>
void StoreResult(const T* chars, int length, TextBase& s) {
  if (s.Width() == static_cast<int>(sizeof(T))) {
    std::memcpy(s.StoredForChange(), chars, static_cast<std::size_t>(length) * sizeof(T));
    s.SetLength(length);
  } else {
    s.Assign(
        TextView(reinterpret_cast<const char*>(chars), static_cast<std::size_t>(length), static_cast<int>(sizeof(T))));
  }
}

// ReplaceFirstRepeatedly on a buffer of T, which holds every character of
// s and of both texts.
template <typename T>
long ReplaceRepeatedlyAs(TextView newText, TextView oldText, TextBase& s, long limit) {
  const int m = std::min(static_cast<int>(oldText.size()), kMaxText);
  const int k = std::min(static_cast<int>(newText.size()), kMaxText);
  if (m == 0) return 0;  // the caller's loop takes an empty old text
  T buffer[kMaxText + kSlack];
  Load(s.View(), buffer);
  // A run of one character by a shorter run of it (blanks by fewer blanks).
  const Char c = oldText[0];
  if (IsRunOf(oldText.substr(0, kMaxText), c) && IsRunOf(newText.substr(0, kMaxText), c)) {
    T out[kMaxText + kSlack];
    int written = 0;
    const long count = ShortenRuns(buffer, s.Length(), static_cast<T>(c), m, k, out, written);
    if (count == 0) return 0;  // the text is left untouched
    // Past the limit the replacements stop part of the way: the general scan does that.
    if (count > 0 && (limit < 0 || count <= limit)) {
      StoreResult(out, written, s);
      return count;
    }
  }
  T oldChars[kMaxText] = {};  // set whole: the compiler cannot see that m > 0
  T newChars[kMaxText];
  Unpacked(oldText.substr(0, kMaxText), oldChars);
  Unpacked(newText.substr(0, kMaxText), newChars);
  int length = s.Length();
  const long count = ReplaceInBuffer(buffer, length, oldChars, m, newChars, k, limit);
  if (count == 0) return 0;  // the text is left untouched
  StoreResult(buffer, length, s);
  return count;
}
#if defined(TARNWICK_SSSE3)
// For each byte of marks of characters to keep (one bit a character, from
// the lowest), the places of those of eight characters, in order, as a
// byte shuffle that packs them to the front (pairs: the same for eight
// characters of two bytes each); and how many they are.
struct PackShuffles {
  uint8_t places[256][8];
  uint8_t pairs[256][16];
  uint8_t counts[256];
  constexpr PackShuffles() : places(), pairs(), counts() {
    for (int keep = 0; keep < 256; ++keep) {
      int n = 0;
      for (int b = 0; b < 8; ++b) {
        if (((keep >> b) & 1) == 0) continue;
        places[keep][n] = static_cast<uint8_t>(b);
        pairs[keep][2 * n] = static_cast<uint8_t>(2 * b);
        pairs[keep][2 * n + 1] = static_cast<uint8_t>(2 * b + 1);
        ++n;
      }
      counts[keep] = static_cast<uint8_t>(n);
      for (; n < 8; ++n) places[keep][n] = pairs[keep][2 * n] = pairs[keep][2 * n + 1] = 0x80;  // bytes of zero
    }
  }
};
constexpr PackShuffles kPackShuffles;

// Runs of c in in[0, length) shortened to k = m - 1 characters each, where
// 1 < m <= 17: what ShortenRunsWithinAs leaves, for a text of one or two
// bytes a character. Such a run loses exactly its characters from the m-th
// on, one a replacement, so 64 characters at a time the marks of c (with
// those of the 64 before them) anded with themselves moved up, m - 1 places
// in all, mark the characters that go; they go to ends, for the window
// test, and the others are packed to the front of out eight at a time by a
// byte shuffle, each storing eight characters (which may reach beyond the
// result).
// Gives the length of out; the number of replacements is what the text
// lost. in has room for sixteen characters beyond length (what they hold
// does not count), out as much.
template <typename T>
__attribute__((target("ssse3"))) int PackShortenedRuns(const T* in, int length, T c, int m, uint64_t* ends, T* out) {
  const __m128i spread = Spread(c);
  uint64_t before = 0;  // the marks of c of the word before
  int n = 0;
  for (int i = 0; i < length; i += 64) {
    const int size = std::min(length - i, 64);
    const uint64_t valid = size == 64 ? ~uint64_t{0} : (uint64_t{1} << size) - 1;
    uint64_t marks = 0;
    for (int b = 0; b < size; b += 16)
      marks |= uint64_t{EqualMarks<T>(reinterpret_cast<const char*>(in + i + b), spread)} << b;
    marks &= valid;
    // The word before moved up with them: its top sixteen marks are all
    // that reach this word, and they need no marks from below it.
    uint64_t drop = marks;
    if (m == 2) {
      drop &= (drop << 1) | (before >> 63);  // blanks by one blank: one step
    } else {
      uint64_t low = before;
      for (int have = 1; have < m;) {
        const int step = std::min(have, m - have);
        drop &= (drop << step) | (low >> (64 - step));
        low &= low << step;
        have += step;
      }
    }
    before = marks;
    ends[i >> 6] = drop;
    const uint64_t keep = ~drop & valid;
    for (int b = 0; b < size; b += 8) {
      const auto eight = static_cast<unsigned>(keep >> b) & 0xFFu;
      if constexpr (sizeof(T) == 1) {
        const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + i + b));
        const __m128i order = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kPackShuffles.places[eight]));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + n), _mm_shuffle_epi8(v, order));
      } else {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + b));
        const __m128i order = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kPackShuffles.pairs[eight]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + n), _mm_shuffle_epi8(v, order));
      }
      n += kPackShuffles.counts[eight];
    }
  }
  return n;
}
#endif

// ReplaceRepeatedlyWithin for a run of m characters c by a shorter run of
// them (0 < m < 64), on a text stored as T that can hold c (as unit): the
// marks of where runs of m end give both the window test and the runs.
template <typename T>
bool ShortenRunsWithinAs(TextView newText, TextView oldText, TextBase& s, long limit, int first, int last, T unit) {
  const int length = s.Length();
  const int m = static_cast<int>(oldText.size());
  if (first < 1) first = 1;
  if (last > length) last = length;
  if (last - m + 1 < first) return false;
  T buffer[kMaxText + kSlack];
  uint64_t bits[kBitWords] = {};
  T out[kMaxText + kSlack];
  int written = 0;
  const int k = static_cast<int>(newText.size());
  long count = 0;
#if defined(TARNWICK_SSSE3)
  if (sizeof(T) <= 2 && m - k == 1 && m <= 17 && TARNWICK_HAS_SSSE3()) {
    // A one-byte text is read in its own storage where it has the sixteen bytes of room beyond it.
    const T* in = buffer;
    if (sizeof(T) == 1 && length + 16 <= s.Capacity()) {
      in = reinterpret_cast<const T*>(s.Data());
    } else {
      Load(s.View(), buffer);
      std::memset(buffer + length, 0, kSlack * sizeof(T));  // the blocks read past the end see zeros, not stale room
    }
    written = PackShortenedRuns(in, length, unit, m, bits, out);
    if (!AnyMarkIn(bits, first - 2 + m, last - 1)) return false;
    count = length - written;
  } else
#endif
  {
    Load(s.View(), buffer);
    MarkRunEnds(buffer, length, unit, m, bits);
    if (!AnyMarkIn(bits, first - 2 + m, last - 1)) return false;
    count = ShortenMarkedRuns(buffer, length, m, k, bits, out, written);
  }
  // Past the limit the replacements stop part of the way: the general scan does that.
  if (limit >= 0 && count > limit) {
    ReplaceFirstRepeatedly(newText, oldText, s, limit);
  } else if (count > 0) {
    StoreResult(out, written, s);
  }
  return true;
}

}  // namespace

// ---- Character and text tests ----

bool IsDigit(Char c) { return c >= '0' && c <= '9'; }

bool IsLetter(Char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool IsLetterIn(Char c, Charset charset) {
  if (c < 0x80) return IsLetter(c);
  if (charset != Charset::kUtf8 || IsKeptByte(c)) return false;
  return std::iswalpha(static_cast<wint_t>(c)) != 0;
}

bool IsAllDigits(TextView s) {
  if (s.empty()) return false;
  for (std::size_t i = 0; i < s.size(); ++i)
    if (!IsDigit(CharAt(s, i))) return false;
  return true;
}

bool IsAllLetters(TextView s) {
  if (s.empty()) return false;
  for (std::size_t i = 0; i < s.size(); ++i)
    if (!IsLetter(CharAt(s, i))) return false;
  return true;
}

bool IsBlankText(TextView s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    const Char c = CharAt(s, i);
    if (c != kBlank && c != kTab && c != kReturn) return false;
  }
  return true;
}

bool IsSquashed(TextView s) {
  if (s.empty()) return true;
  const Char first = CharAt(s, 0);
  const Char last = CharAt(s, s.size() - 1);
  if (first == kBlank || first == kTab || last == kBlank || last == kTab) return false;
  bool previousBlank = false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const Char c = CharAt(s, i);
    if (c == kTab) return false;
    if (c == kBlank && previousBlank) return false;
    previousBlank = c == kBlank;
  }
  return true;
}

namespace {

// The character c as a text of T stores it, or false when no character of
// such a text can be c (a one-byte text holds ASCII and kept bytes as the
// bytes themselves; a two-byte one every character up to U+FFFF).
template <typename T>
bool StoredUnit(Char c, T& unit) {
  if (StorageWidth(c) > static_cast<int>(sizeof(T))) return false;
  unit = static_cast<T>(sizeof(T) == 1 && IsKeptByte(c) ? c - kByteEscape : c);
  return true;
}

// One stored character of a text of T (at may be unaligned).
template <typename T>
inline T UnitAt(const char* at, int i) {
  T x;
  std::memcpy(&x, at + static_cast<std::size_t>(i) * sizeof(T), sizeof(T));
  return x;
}

// Whether the n bytes at a and b are the same (n >= 4): eight or four at a
// time, the last piece the one that ends at n (overlapping the one before).
template <typename Word>
inline bool SameWords(const char* a, const char* b, std::size_t n) {
  Word x, y;
  for (std::size_t i = 0; i + sizeof(Word) < n; i += sizeof(Word)) {
    std::memcpy(&x, a + i, sizeof(Word));
    std::memcpy(&y, b + i, sizeof(Word));
    if (x != y) return false;
  }
  std::memcpy(&x, a + n - sizeof(Word), sizeof(Word));
  std::memcpy(&y, b + n - sizeof(Word), sizeof(Word));
  return x == y;
}

// Whether the m units of the pattern stand at place p of the window, their
// first and last already found equal: the middle compared a word at a time
// where it has four bytes or more.
template <typename T>
inline bool MiddleEqual(const char* window, int p, const T* units, int m) {
  if (m <= 2) return true;
  const char* at = window + static_cast<std::size_t>(p + 1) * sizeof(T);
  const char* middle = reinterpret_cast<const char*>(units + 1);
  const std::size_t bytes = static_cast<std::size_t>(m - 2) * sizeof(T);
  if (bytes >= 8) return SameWords<uint64_t>(at, middle, bytes);
  if (bytes >= 4) return SameWords<uint32_t>(at, middle, bytes);
  for (int k = 1; k < m - 1; ++k) {
    if (UnitAt<T>(window, p + k) != units[k]) return false;
  }
  return true;
}

// The first place (0-based) at which the m units lie wholly in the size
// characters at window, stored as T; -1 when none. One byte is looked for
// by memchr. Otherwise sixteen places at a time, those whose first and last
// characters are the pattern's marked by two compares (the last block of
// places read as the sixteen that end at the last place, so that nothing
// outside the window is read); the middle is then compared at each marked
// place, from the left.
template <typename T>
int PlaceWithin(const char* window, int size, const T* units, int m) {
  if constexpr (sizeof(T) == 1) {
    if (m == 1) {
      const void* at = std::memchr(window, static_cast<unsigned char>(units[0]), static_cast<std::size_t>(size));
      return at == nullptr ? -1 : static_cast<int>(static_cast<const char*>(at) - window);
    }
  }
  const int places = size - m + 1;
  int i = 0;
#if defined(TARNWICK_SSE2)
  if (places >= 16) {
    const __m128i first = Spread(units[0]);
    const __m128i last = Spread(units[m - 1]);
    const std::size_t lastOffset = static_cast<std::size_t>(m - 1) * sizeof(T);
    const auto marks = [&](int at) {
      const char* from = window + static_cast<std::size_t>(at) * sizeof(T);
      uint32_t x = EqualMarks<T>(from, first);
      if (m > 1 && x != 0) x &= EqualMarks<T>(from + lastOffset, last);
      return x;
    };
    const auto search = [&](int at, uint32_t found) {
      for (; found != 0; found &= found - 1) {
        const int p = at + std::countr_zero(found);
        if (MiddleEqual(window, p, units, m)) return p;
      }
      return -1;
    };
    for (; i + 16 <= places; i += 16) {
      const uint32_t found = marks(i);
      if (found == 0) continue;
      const int p = search(i, found);
      if (p >= 0) return p;
    }
    if (i == places) return -1;
    return search(i, marks(places - 16) >> (16 - (places - i)));
  }
#endif
  for (; i < places; ++i) {
    if (UnitAt<T>(window, i) == units[0] && UnitAt<T>(window, i + m - 1) == units[m - 1] &&
        MiddleEqual(window, i, units, m))
      return i;
  }
  return -1;
}

}  // namespace

// ---- Positions and counts ----

int CharPosFrom(Char ch, int start, TextView s) {
  const int length = static_cast<int>(s.size());
  if (start < 1 || length == 0 || start > length) return -1;
  for (int p = start; p <= length; ++p)
    if (CharAt(s, static_cast<std::size_t>(p - 1)) == ch) return p;
  return -1;
}

int LastCharPos(Char ch, TextView s) {
  for (int p = static_cast<int>(s.size()); p >= 1; --p)
    if (CharAt(s, static_cast<std::size_t>(p - 1)) == ch) return p;
  return 0;
}

int TextPosFrom(TextView pattern, int start, TextView s) {
  pattern = pattern.substr(0, kPatternLimit);
  const int length = static_cast<int>(s.size());
  // A search that starts at the last character never succeeds.
  if (pattern.empty() || length == 0 || start < 1 || start >= length) return -1;
  const std::size_t found = s.find(pattern, static_cast<std::size_t>(start - 1));
  return found == TextView::npos ? -1 : static_cast<int>(found) + 1;
}

int TextPosWithin(TextView pattern, TextView s, int first, int last) {
  return TextFinder(pattern).Within(s, first, last);
}

TextFinder::TextFinder(TextView pattern) : pattern_(pattern), m_(static_cast<int>(pattern.size())) {
  if (m_ > kMaxText) return;  // longer than any text: found by the plain look
  for (int k = 0; k < m_; ++k) {
    const Char c = pattern[static_cast<std::size_t>(k)];
    fitsOne_ = fitsOne_ && StoredUnit(c, one_[k]);
    fitsTwo_ = fitsTwo_ && StoredUnit(c, two_[k]);
  }
  stored_ = true;
}

int TextFinder::Within(TextView s, int first, int last) const {
  if (m_ == 0) return 0;
  if (first < 1) first = 1;
  if (last > static_cast<int>(s.size())) last = static_cast<int>(s.size());
  if (last - m_ + 1 < first) return 0;
  const int width = s.Width();
  if (stored_ && width <= 2) {
    // A pattern character the text cannot store is in no place of it.
    if (!(width == 1 ? fitsOne_ : fitsTwo_)) return 0;
    const char* window = s.Stored().data() + static_cast<std::size_t>(first - 1) * static_cast<std::size_t>(width);
    const int size = last - first + 1;
    const int at = width == 1 ? PlaceWithin(window, size, one_, m_) : PlaceWithin(window, size, two_, m_);
    return at < 0 ? 0 : first + at;
  }
  const Char lead = CharAt(pattern_, 0);
  for (int p = first; p <= last - m_ + 1; ++p) {
    if (CharAt(s, static_cast<std::size_t>(p - 1)) != lead) continue;
    int k = 1;
    while (k < m_ && CharAt(s, static_cast<std::size_t>(p - 1 + k)) == CharAt(pattern_, static_cast<std::size_t>(k)))
      ++k;
    if (k == m_) return p;
  }
  return 0;
}

int FirstNotIn(TextView chars, TextView s) {
  chars = chars.substr(0, kPatternLimit);
  if (chars.empty() || s.empty()) return 0;
  for (std::size_t i = 0; i < s.size(); ++i)
    if (chars.find(s[i]) == TextView::npos) return static_cast<int>(i) + 1;
  return 0;
}

int CountChar(Char ch, TextView s) {
  int count = 0;
  if (s.Width() == 1) {
    if (StorageWidth(ch) != 1) return 0;
    const auto byte = static_cast<char>(IsKeptByte(ch) ? ch - kByteEscape : ch);
    for (const char c : s.Narrow())
      if (c == byte) ++count;
    return count;
  }
  for (std::size_t i = 0; i < s.size(); ++i)
    if (CharAt(s, i) == ch) ++count;
  return count;
}

int CountWords(TextView s) {
  if (IsSquashed(s)) return s.empty() ? 0 : CountChar(kBlank, s) + 1;
  const Text squashed = Squashed(s);
  return squashed.Empty() ? 0 : CountChar(kBlank, squashed.View()) + 1;
}

Text ExtractWord(TextView s, int n) {
  if (n < 1 || s.empty()) return {};
  Text copy;
  TextView words = s;
  if (!IsSquashed(s)) {
    copy = Squashed(s);
    words = copy.View();
  }
  int wordStart = 1;
  for (int word = 1;; ++word) {
    const int blank = CharPosFrom(kBlank, wordStart, words);
    if (word == n) {
      if (wordStart > static_cast<int>(words.size())) return {};
      const int end = blank < 0 ? static_cast<int>(words.size()) + 1 : blank;
      return Text(words.substr(static_cast<std::size_t>(wordStart - 1), static_cast<std::size_t>(end - wordStart)));
    }
    if (blank < 0) return {};
    wordStart = blank + 1;
  }
}

// ---- Changing a text in place ----

void TrimLeadingBlanks(TextBase& s) {
  int count = 0;
  while (count < s.Length() && s.At(count + 1) == kBlank) ++count;
  s.Erase(1, count);
}

void TrimTrailingBlanks(TextBase& s) {
  int length = s.Length();
  while (length > 0 && s.At(length) == kBlank) --length;
  s.Truncate(length);
}

void SquashBlanks(TextBase& s) {
  if (IsSquashed(s.View())) return;
  // One pass from left to right, writing over the text itself: the write
  // position never passes the read position.
  const int length = s.Length();
  int kept = 0;
  bool previousBlank = true;  // set, so that leading blanks vanish
  for (int p = 1; p <= length; ++p) {
    Char c = s.At(p);
    if (c == kTab) c = kBlank;
    if (c == kBlank) {
      if (previousBlank) continue;
      previousBlank = true;
    } else {
      previousBlank = false;
    }
    s.Set(++kept, c);
  }
  if (kept > 0 && s.At(kept) == kBlank) --kept;
  s.Truncate(kept);
}

void CollapseBlanks(TextBase& s) {
  if (s.View().find("  ") == TextView::npos) return;
  // Shrinking 33, then 8, 4 and 2 blanks at a time leaves every run as one blank.
  ShrinkRuns(s, 33);
  ShrinkRuns(s, 8);
  ShrinkRuns(s, 4);
  ShrinkRuns(s, 2);
}

void SquashUpper(TextBase& s) {
  SquashBlanks(s);
  UpperCase(s);
}

void UpperCase(TextBase& s) {
  for (int p = 1; p <= s.Length(); ++p) {
    const Char c = s.At(p);
    if (c >= 'a' && c <= 'z') s.Set(p, c - 'a' + 'A');
  }
}

void LowerCase(TextBase& s) {
  for (int p = 1; p <= s.Length(); ++p) {
    const Char c = s.At(p);
    if (c >= 'A' && c <= 'Z') s.Set(p, c - 'A' + 'a');
  }
}

void AppendChar(TextBase& s, Char ch) {
  if (!s.Full()) s.Append(ch);
}

void FitWidth(TextBase& s, int n) { FitWidthWith(s, n, ' '); }

void FitWidthWith(TextBase& s, int n, Char fill) {
  if (n <= 0) {
    s.Clear();
    return;
  }
  if (n > kMaxText) n = kMaxText;
  if (n > s.Capacity()) n = s.Capacity();
  s.Truncate(n);
  while (s.Length() < n) s.Append(fill);
}

namespace {

// Blanks to be moved sixteen bytes at a time: 31 of them and a block more.
template <typename T>
struct BlankRun {
  static constexpr int kCount = 32 + static_cast<int>(16 / sizeof(T));
  T blanks[kCount];
  constexpr BlankRun() : blanks() {
    for (T& b : blanks) b = static_cast<T>(kBlank);
  }
};

// The tabs from tab tab on (marks holding those of its word still to come)
// expanded from in[i, length) into out[n, capacity), cut at capacity; gives
// the length of the result. Every step is checked against the capacity.
template <typename T>
int ExpandCut(const T* in, int length, int width, int capacity, const uint64_t* tabs, int w, uint64_t marks, int n,
              int i, T* out) {
  static constexpr BlankRun<T> kBlanks;
  const Divider byWidth(width);
  for (; w < (length + 63) / 64; marks = ++w < kBitWords ? tabs[w] : 0) {
    for (; marks != 0; marks &= marks - 1) {
      const int tab = (w << 6) + std::countr_zero(marks);
      const int run = tab - i;
      if (n + run >= capacity) {
        MoveBlocks(out + n, in + i, capacity - n);
        return capacity;
      }
      MoveBlocks(out + n, in + i, run);
      n += run;
      const int count = std::min(width - byWidth.Remainder(n), capacity - n);
      MoveBlocks(out + n, kBlanks.blanks, count);
      n += count;
      i = tab + 1;
      if (n == capacity) return n;
    }
  }
  const int run = std::min(length - i, capacity - n);
  MoveBlocks(out + n, in + i, run);
  return n + run;
}

// The marked tabs of in[0, length) expanded into out, cut at capacity;
// gives the length of the result. Each tab becomes the blanks up to the
// next tab stop (the column after a multiple of width). The tabs are
// visited bit by bit; the stretch before each and the blanks that stand for
// it are moved as at least one block of sixteen bytes, which may read and
// write past their end into what comes next or the kSlack characters of
// room that in and out have beyond kMaxText. While a tab and its stretch
// cannot reach the capacity, that one test is all; from the tab that might,
// ExpandCut goes on. The stop is found by a mask where width is a power of
// two.
template <typename T>
int ExpandInto(const T* in, int length, int width, int capacity, const uint64_t* tabs, T* out) {
  static constexpr BlankRun<T> kBlanks;
  constexpr int kBlock = static_cast<int>(16 / sizeof(T));
  const auto move = [](T* to, const T* from, int count) {
    int k = 0;
    do {
      Move16(to + k, from + k);
      __asm__ volatile("");
      k += kBlock;
    } while (k < count);
  };
  const Divider byWidth(width);
  const int mask = (width & (width - 1)) == 0 ? width - 1 : -1;
  int n = 0;
  int i = 0;
  for (int w = 0; w < (length + 63) / 64; ++w) {
    for (uint64_t marks = tabs[w]; marks != 0; marks &= marks - 1) {
      const int tab = (w << 6) + std::countr_zero(marks);
      if (n + (tab - i) + width > capacity) return ExpandCut(in, length, width, capacity, tabs, w, marks, n, i, out);
      move(out + n, in + i, tab - i);
      n += tab - i;
      const int count = width - (mask >= 0 ? n & mask : byWidth.Remainder(n));
      move(out + n, kBlanks.blanks, count);
      n += count;
      i = tab + 1;
    }
  }
  const int run = std::min(length - i, capacity - n);
  move(out + n, in + i, run);
  return n + run;
}

#if defined(TARNWICK_SSE2)
// The tabs among the characters of T in v, one bit each.
template <typename T>
inline uint32_t TabMarks(__m128i v, __m128i tabs) {
  if constexpr (sizeof(T) == 1) return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, tabs)));
  return static_cast<uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(_mm_cmpeq_epi16(v, tabs), _mm_setzero_si128())));
}

// Room out needs for ExpandBlocks: the capacity, the block before a tab and
// the 32 characters of blanks stored for it.
constexpr int kExpandRoom = kMaxText + 64;

// Where ExpandBlocks stands: the characters of out made, of in read, and
// whether a tab was seen in the places asked about.
struct ExpandPlace {
  int n = 0;
  int i = 0;
  bool shown = false;
};

#if defined(TARNWICK_AVX2)
// What ExpandBlocks's steps share: the width, the mask that finds a stop
// where the width is a power of two (else -1) and the places asked about.
struct ExpandRule {
  int width;
  int capacity;
  int mask;
  Divider byWidth;
  unsigned lo;
  unsigned span;
};

// The step of ExpandBlocks after a tab at in[at.i + t]: the characters
// before it count, the blanks already stored after them up to the next
// stop count, and the next read starts after the tab.
inline void StepOverTab(const ExpandRule& rule, int t, ExpandPlace& at) {
  at.shown = at.shown || static_cast<unsigned>(at.i + t) - rule.lo <= rule.span;
  at.n += t;
  at.i += t + 1;
}

inline int ToStop(const ExpandRule& rule, int n) {
  return rule.width - (rule.mask >= 0 ? n & rule.mask : rule.byWidth.Remainder(n));
}

// ExpandBlocks's steps thirty-two bytes at a time, while that many of in are
// still to be read (so that no read goes past its length and no mark needs
// a cut); stops there or where out reaches the capacity. Each 32 bytes read
// are stored into out, where a tab among them is followed by 32 characters
// of blanks, as in the sixteen-byte steps that go on from here.
template <typename T>
__attribute__((target("avx2"))) void ExpandWideSteps(const T* in, int length, const ExpandRule& rule, T* out,
                                                     ExpandPlace& place) {
  constexpr int kChars = static_cast<int>(32 / sizeof(T));
  // Worked on in a copy: the stores into out could be taken to change it.
  ExpandPlace at = place;
  const __m256i tabs = sizeof(T) == 1 ? _mm256_set1_epi8(kTab) : _mm256_set1_epi16(kTab);
  const __m256i blanks = sizeof(T) == 1 ? _mm256_set1_epi8(kBlank) : _mm256_set1_epi16(kBlank);
  while (length - at.i >= kChars && at.n < rule.capacity) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + at.i));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + at.n), v);
    const __m256i equal = sizeof(T) == 1 ? _mm256_cmpeq_epi8(v, tabs) : _mm256_cmpeq_epi16(v, tabs);
    const auto marks = static_cast<uint32_t>(_mm256_movemask_epi8(equal));
    if (marks == 0) {
      at.n += kChars;
      at.i += kChars;
      continue;
    }
    StepOverTab(rule, std::countr_zero(marks) / static_cast<int>(sizeof(T)), at);
    if (at.n >= rule.capacity) break;
    for (int k = 0; k < 32; k += kChars) _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + at.n + k), blanks);
    at.n += ToStop(rule, at.n);
  }
  place = at;
}
#endif

// The expansion of in[0, length) into out, cut at capacity, in one pass
// over the characters and without marking them first: sixteen bytes are
// read and stored into out at a time (a two-byte text thirty-two where the
// processor has AVX2, up to its last thirty-two bytes); where they hold a tab only the
// characters before it count, 32 characters of blanks are stored after
// them, of which the ones up to the next stop count, and the next read
// starts after the tab. Once out reaches capacity it is cut there (what
// lies before is the start of the whole expansion). Whether a tab stands
// in in[from, to] is noted on the way, and past a cut the rest of those
// places is looked at. in has room for sixteen bytes beyond length (what
// they hold does not count); out has kExpandRoom characters.
template <typename T>
int ExpandBlocks(const T* in, int length, int width, int capacity, int from, int to, T* out, bool& shown) {
  constexpr int kChars = static_cast<int>(16 / sizeof(T));
  const __m128i tabs = Spread(static_cast<T>(kTab));
  const __m128i blanks = Spread(static_cast<T>(kBlank));
  const Divider byWidth(width);
  const int mask = (width & (width - 1)) == 0 ? width - 1 : -1;
  const auto lo = static_cast<unsigned>(from);
  const auto span = static_cast<unsigned>(to - from);
  ExpandPlace at;
#if defined(TARNWICK_AVX2)
  // One-byte texts gain nothing: their tabs lie closer than 32 bytes apart.
  if (sizeof(T) == 2 && TARNWICK_HAS_AVX2())
    ExpandWideSteps(in, length, ExpandRule{width, capacity, mask, byWidth, lo, span}, out, at);
#endif
  shown = at.shown;
  int n = at.n;
  int i = at.i;
  while (i < length && n < capacity) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + n), v);
    uint32_t marks = TabMarks<T>(v, tabs);
    const int rest = length - i;
    if (rest < kChars) marks &= (uint32_t{1} << rest) - 1;
    if (marks == 0) {
      const int step = rest < kChars ? rest : kChars;
      n += step;
      i += step;
      continue;
    }
    const int t = std::countr_zero(marks);
    shown = shown || static_cast<unsigned>(i + t) - lo <= span;
    n += t;
    i += t + 1;
    if (n >= capacity) break;
    for (int k = 0; k < 32; k += kChars) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + n + k), blanks);
    n += width - (mask >= 0 ? n & mask : byWidth.Remainder(n));
  }
  for (int p = std::max(from, i); !shown && p <= std::min(to, length - 1); ++p) shown = in[p] == static_cast<T>(kTab);
  return std::min(n, capacity);
}

// ExpandTabsAs by ExpandBlocks, reading a text of one byte a character in
// its own storage where that has the sixteen bytes of room beyond it.
template <typename T>
bool ExpandTabsByBlocks(TextBase& s, int width, int from, int to) {
  const int length = s.Length();
  T copy[kMaxText + kSlack];
  const T* in = copy;
  if (sizeof(T) == 1 && length + 16 <= s.Capacity()) {
    in = reinterpret_cast<const T*>(s.Data());
  } else {
    Load(s.View(), copy);
    std::memset(copy + length, 0, kSlack * sizeof(T));
  }
  T out[kExpandRoom];
  bool shown = false;
  const int n = ExpandBlocks(in, length, width, s.Capacity(), from, to, out, shown);
  if (!shown) return false;
  std::memcpy(s.StoredForRewrite(n), out, static_cast<std::size_t>(n) * sizeof(T));
  s.SetLength(n);
  return true;
}
#endif

// ExpandTabs on a text stored as T, when one of its tabs stands in columns
// first to last (0-based from and to, from <= to; all columns for 0 and
// kMaxText); gives whether one does. The result goes back into the text's
// own storage, which is given the room it needs.
template <typename T>
bool ExpandTabsAs(TextBase& s, int width, int from, int to) {
  T in[kMaxText + kSlack];
  T out[kMaxText + kSlack];
  const int length = s.Length();
  Load(s.View(), in);
  // The blocks read past the end see zeros, not stale room.
  std::memset(in + length, 0, kSlack * sizeof(T));
  uint64_t tabs[kBitWords] = {};
  MarkEqual(in, length, static_cast<T>(kTab), tabs);
  if (!AnyMarkIn(tabs, from, std::min(to, length - 1))) return false;
  const int n = ExpandInto(in, length, width, s.Capacity(), tabs, out);
  std::memcpy(s.StoredForRewrite(n), out, static_cast<std::size_t>(n) * sizeof(T));
  s.SetLength(n);
  return true;
}

// The width clamped to 1..31 and the work done as the text stores its
// characters.
bool ExpandTabsFrom(TextBase& s, int width, int from, int to) {
  if (s.Empty() || from >= s.Length() || from > to) return false;
  if (width < 1) width = 1;
  if (width > 31) width = 31;
#if defined(TARNWICK_SSE2)
  if (s.Width() == 1) return ExpandTabsByBlocks<char>(s, width, from, to);
  if (s.Width() == 2) return ExpandTabsByBlocks<char16_t>(s, width, from, to);
#else
  if (s.Width() == 1) return ExpandTabsAs<char>(s, width, from, to);
  if (s.Width() == 2) return ExpandTabsAs<char16_t>(s, width, from, to);
#endif
  return ExpandTabsAs<Char>(s, width, from, to);
}

}  // namespace

void ExpandTabs(TextBase& s, int width) {
  // One pass from left to right: the tab at column p becomes the blanks that
  // take the text to the next column after a multiple of width, as if each
  // tab were replaced in turn, the first one first. Blanks need no wider
  // storage than the text has.
  ExpandTabsFrom(s, width, 0, kMaxText);
}

bool ExpandTabsWithin(TextBase& s, int width, int first, int last) {
  return ExpandTabsFrom(s, width, std::max(first, 1) - 1, last - 1);
}

namespace {

// Whether the count characters from in[p] on are blanks: compared eight
// bytes at a time on a little-endian machine (in has room for the eight
// bytes beyond), else one by one.
template <typename T>
inline bool BlankCell(const T* in, int p, int count) {
  if constexpr (std::endian::native == std::endian::little) {
    constexpr uint64_t kEight = sizeof(T) == 1   ? 0x2020202020202020ULL
                                : sizeof(T) == 2 ? 0x0020002000200020ULL
                                                 : 0x0000002000000020ULL;
    const char* at = reinterpret_cast<const char*>(in + p);
    std::size_t bytes = static_cast<std::size_t>(count) * sizeof(T);
    uint64_t word;
    for (; bytes >= 8; bytes -= 8, at += 8) {
      std::memcpy(&word, at, 8);
      if (word != kEight) return false;
    }
    if (bytes == 0) return true;
    std::memcpy(&word, at, 8);
    return ((word ^ kEight) & ((uint64_t{1} << (8 * bytes)) - 1)) == 0;
  }
  for (int i = 0; i < count; ++i) {
    if (in[p + i] != static_cast<T>(kBlank)) return false;
  }
  return true;
}

// CompressBlankCells on a text stored as T: each cell compared with blanks
// a word at a time, and the result put back into the text's own storage (it
// is never longer); a text without a blank cell is left untouched.
template <typename T>
void CompressBlankCellsAs(TextBase& s, int width) {
  const int length = s.Length();
  if (width > length) return;
  T in[kMaxText + kSlack];
  Load(s.View(), in);
  std::memset(in + length, 0, kSlack * sizeof(T));  // what the words read past the end
  T out[kMaxText + kSlack];
  int n = 0;
  int kept = 0;  // in[0, kept) is in out
  for (int p = 0; p + width <= length; p += width) {
    // No cell starts at the last character.
    if (in[p] != static_cast<T>(kBlank) || p + 1 >= length || !BlankCell(in, p, width)) continue;
    // The characters since the last blank cell, then the tab.
    MoveBlocks(out + n, in + kept, p - kept);
    n += p - kept;
    out[n++] = static_cast<T>(kTab);
    kept = p + width;
  }
  if (kept == 0) return;
  MoveBlocks(out + n, in + kept, length - kept);
  n += length - kept;
  std::memcpy(s.StoredForChange(), out, static_cast<std::size_t>(n) * sizeof(T));
  s.SetLength(n);
}

// CompressBlankCellsWithin on a text stored as T, from one marking of its
// blanks: the marks anded with themselves moved up (width - 1 places in
// all, by doubling) mark the last blank of every width blanks in a row, so
// that the window holds width blanks where one of them ends inside it, and
// a cell is blank where its last character is one of them. The blank cells
// go as CompressBlankCellsAs puts them.
template <typename T>
bool CompressCellsWithinAs(TextBase& s, int width, int first, int last) {
  const int length = s.Length();
  if (first < 1) first = 1;
  if (last > length) last = length;
  if (last - width + 1 < first) return false;
  T in[kMaxText + kSlack];
  Load(s.View(), in);
  // The room just beyond the text set: the marking reads past its end (and drops those marks).
  std::memset(in + length, 0, kSlack * sizeof(T));
  const int words = (length + 63) / 64;
  uint64_t ends[kBitWords] = {};
  MarkEqual(in, length, static_cast<T>(kBlank), ends);
  for (int have = 1; have < width;) {
    const int step = std::min(have, width - have);
    AndShiftedUp(ends, step, length);
    have += step;
  }
  if (!AnyMarkIn(ends, first - 2 + width, last - 1)) return false;
  T out[kMaxText + kSlack];
  int n = 0;
  int kept = 0;  // in[0, kept) is in out
  const auto tabFor = [&](int p) {
    MoveBlocks(out + n, in + kept, p - kept);
    n += p - kept;
    out[n++] = static_cast<T>(kTab);
    kept = p + width;
  };
  if ((width & (width - 1)) == 0 && width > 1) {
    // Cells that do not cross words: the marks of their last places, every
    // width-th bit of a word, anded with the ends; only blank cells visited.
    // (All ones over width ones is a one every width places, from bit 0.)
    const uint64_t lastPlaces = (~uint64_t{0} / ((uint64_t{1} << width) - 1)) << (width - 1);
    for (int w = 0; w < words; ++w) {
      for (uint64_t cells = ends[w] & lastPlaces; cells != 0; cells &= cells - 1)
        tabFor((w << 6) + std::countr_zero(cells) - (width - 1));
    }
  } else {
    for (int p = 0; p + width <= length; p += width) {
      const int end = p + width - 1;
      // No cell starts at the last character.
      if (((ends[end >> 6] >> (end & 63)) & 1) != 0 && p + 1 < length) tabFor(p);
    }
  }
  if (kept == 0) return true;
  MoveBlocks(out + n, in + kept, length - kept);
  n += length - kept;
  std::memcpy(s.StoredForChange(), out, static_cast<std::size_t>(n) * sizeof(T));
  s.SetLength(n);
  return true;
}

}  // namespace

bool CompressBlankCellsWithin(TextBase& s, int width, int first, int last) {
  if (width < 1 || width > 63) {
    // Beyond the doubling's reach: the two steps.
    const bool shown =
        TextPosWithin(std::string(static_cast<std::size_t>(std::max(width, 0)), ' '), s.View(), first, last) != 0;
    if (shown) CompressBlankCells(s, width);
    return shown;
  }
  if (s.Width() == 1) return CompressCellsWithinAs<char>(s, width, first, last);
  if (s.Width() == 2) return CompressCellsWithinAs<char16_t>(s, width, first, last);
  return CompressCellsWithinAs<Char>(s, width, first, last);
}

void CompressBlankCells(TextBase& s, int width) {
  if (width < 1) return;
  // A cell's blanks are judged on the text as it was; each cell that is one
  // of them gives way to a tab, the others and the part after the last whole
  // cell stay. The cells are worked on as the text stores its characters.
  if (s.Width() == 1)
    CompressBlankCellsAs<char>(s, width);
  else if (s.Width() == 2)
    CompressBlankCellsAs<char16_t>(s, width);
  else
    CompressBlankCellsAs<Char>(s, width);
}

bool ReplaceFirst(TextView newText, TextView oldText, TextBase& s) {
  if (oldText.empty()) return false;
  const std::size_t found = s.View().find(oldText);
  if (found == TextView::npos) return false;
  const int pos = static_cast<int>(found) + 1;
  if (newText.size() == 1 && oldText.size() == 1) {
    s.Set(pos, newText[0]);
    return true;
  }
  if (s.Full() && newText.size() >= oldText.size() && newText.substr(0, oldText.size()) == oldText) {
    s = kReplaceGuardText;
    return false;
  }
  // newText may be a view into s itself: keep a copy before s changes.
  const Text replacement(newText);
  s.Erase(pos, static_cast<int>(oldText.size()));
  s.Insert(pos, replacement.View());
  return true;
}

long ReplaceFirstRepeatedly(TextView newText, TextView oldText, TextBase& s, long limit) {
  const int m = static_cast<int>(oldText.size());
  const int k = static_cast<int>(newText.size());
  // A longer new text, or an equal one that begins with the old text, may
  // meet the guard on a full text: that case goes round the loop itself.
  if (m == 0 || k > m || (k == m && newText == oldText)) {
    long count = 0;
    while (count != limit && ReplaceFirst(newText, oldText, s)) ++count;
    return count;
  }
  const TextView view = s.View();
  if (view.Width() == 1 && oldText.Width() == 1 && newText.Width() == 1)
    return ReplaceRepeatedlyAs<char>(newText, oldText, s, limit);
  // Characters up to U+FFFF (and kept bytes) are worked on as the text stores them.
  const auto fitsTwo = [](TextView t) {
    for (std::size_t i = 0; i < t.size(); ++i)
      if (StorageWidth(t[i]) > 2) return false;
    return true;
  };
  if (view.Width() == 2 && fitsTwo(oldText) && fitsTwo(newText))
    return ReplaceRepeatedlyAs<char16_t>(newText, oldText, s, limit);
  return ReplaceRepeatedlyAs<Char>(newText, oldText, s, limit);
}

bool ReplaceRepeatedlyWithin(TextView newText, TextView oldText, TextBase& s, long limit, int first, int last) {
  return RepeatedReplacer(newText, oldText).Within(s, limit, first, last);
}

RepeatedReplacer::RepeatedReplacer(TextView newText, TextView oldText) : new_(newText), old_(oldText) {
  const int m = static_cast<int>(oldText.size());
  const int k = static_cast<int>(newText.size());
  runs_ = m > 0 && m < 64 && k < m && IsRunOf(oldText, oldText[0]) && IsRunOf(newText, oldText[0]);
  if (!runs_) return;
  // A character a text cannot store is in no place of it.
  fitsOne_ = StoredUnit(oldText[0], one_);
  fitsTwo_ = StoredUnit(oldText[0], two_);
}

bool RepeatedReplacer::Within(TextBase& s, long limit, int first, int last) const {
  if (runs_ && s.Width() == 1) return fitsOne_ && ShortenRunsWithinAs(new_, old_, s, limit, first, last, one_);
  if (runs_ && s.Width() == 2) return fitsTwo_ && ShortenRunsWithinAs(new_, old_, s, limit, first, last, two_);
  const bool shown = TextPosWithin(old_, s.View(), first, last) != 0;
  if (shown) ReplaceFirstRepeatedly(new_, old_, s, limit);
  return shown;
}

// ---- Convenience copies ----

Text Squashed(TextView s) {
  Text copy(s);
  SquashBlanks(copy);
  return copy;
}

Text SquashedUpper(TextView s) {
  Text copy(s);
  SquashUpper(copy);
  return copy;
}

}  // namespace tarnwick
