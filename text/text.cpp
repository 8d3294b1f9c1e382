#include "text/text.h"

#include <algorithm>
#include <array>
#include <bit>

#include "memory/block_pool.h"
#include "text/simd.h"

namespace tarnwick {

namespace {

// Copies the first n characters of s out as values (s may point into the
// text about to change); gives the storage width they need.
int Unpack(TextView s, int n, Char* out) {
  int width = 1;
  for (int i = 0; i < n; ++i) {
    out[i] = s[static_cast<std::size_t>(i)];
    width = std::max(width, StorageWidth(out[i]));
  }
  return width;
}

bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// The length of the valid UTF-8 sequence at bytes[i] and its value; 0 when
// the byte there begins none (a lone continuation byte, an overlong form, a
// surrogate, a value beyond U+10FFFF, a cut sequence, bytes F5 to FF).
int DecodeOne(std::string_view bytes, std::size_t i, Char& value) {
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(bytes[i + k]); };
  const std::size_t left = bytes.size() - i;
  const unsigned char lead = b(0);
  if (lead < 0x80) {
    value = lead;
    return 1;
  }
  if (lead >= 0xC2 && lead <= 0xDF) {
    if (left < 2 || !IsContinuation(b(1))) return 0;
    value = static_cast<Char>(((lead & 0x1F) << 6) | (b(1) & 0x3F));
    return 2;
  }
  if (lead >= 0xE0 && lead <= 0xEF) {
    if (left < 3 || !IsContinuation(b(1)) || !IsContinuation(b(2))) return 0;
    if (lead == 0xE0 && b(1) < 0xA0) return 0;  // overlong
    if (lead == 0xED && b(1) > 0x9F) return 0;  // surrogate
    value = static_cast<Char>(((lead & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F));
    return 3;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    if (left < 4 || !IsContinuation(b(1)) || !IsContinuation(b(2)) || !IsContinuation(b(3))) return 0;
    if (lead == 0xF0 && b(1) < 0x90) return 0;  // overlong
    if (lead == 0xF4 && b(1) > 0x8F) return 0;  // beyond U+10FFFF
    value = static_cast<Char>(((lead & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F));
    return 4;
  }
  return 0;
}

// Whether every byte is ASCII, thirty-two at a time where the processor
// allows, the last thirty-two or fewer as two blocks of sixteen that end
// where the bytes end, else eight at a time: the first block with a byte of
// 128 or more answers, without looking for the byte itself.
bool AllAscii(std::string_view bytes) {
#if defined(TARNWICK_SSE2)
  if (bytes.size() >= 16) {
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    const auto load = [](const char* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); };
    for (; end - p > 32; p += 32) {
      if (_mm_movemask_epi8(_mm_or_si128(load(p), load(p + 16))) != 0) return false;
    }
    return _mm_movemask_epi8(_mm_or_si128(load(end - p > 16 ? p : end - 16), load(end - 16))) == 0;
  }
#endif
  std::size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, bytes.data() + i, sizeof word);
    if ((word & 0x8080808080808080ULL) != 0) return false;
  }
  for (; i < bytes.size(); ++i) {
    if (static_cast<unsigned char>(bytes[i]) >= 0x80) return false;
  }
  return true;
}

#if defined(TARNWICK_SSSE3)
// A table of byte shuffles, one for each mask of eight bits over the eight
// two-byte lanes of a block: the bytes to take, in order (0x80 gives a zero
// byte), and how many there are.
struct ByteShuffle {
  std::array<std::array<char, 16>, 256> take{};
  std::array<uint8_t, 256> bytes{};
};

// keep(mask, k) says how many of lane k's two bytes are taken, from its first.
template <class Keep>
constexpr ByteShuffle MakeShuffle(Keep keep) {
  ByteShuffle shuffle;
  for (int mask = 0; mask < 256; ++mask) {
    auto& take = shuffle.take[static_cast<std::size_t>(mask)];
    std::size_t n = 0;
    for (int k = 0; k < 8; ++k) {
      for (int b = 0; b < keep(mask, k); ++b) take[n++] = static_cast<char>(2 * k + b);
    }
    for (std::size_t k = n; k < take.size(); ++k) take[k] = static_cast<char>(0x80);
    shuffle.bytes[static_cast<std::size_t>(mask)] = static_cast<uint8_t>(n);
  }
  return shuffle;
}

// By which lanes begin a character (bit k for lane k): those lanes, whole.
constexpr ByteShuffle kLaneShuffle = MakeShuffle([](int mask, int k) { return (mask >> k & 1) != 0 ? 2 : 0; });

// Decodes the sixteen bytes at p (p[16] is read too) into out when they hold
// only ASCII and two-byte sequences that end within them (a lead in the last
// byte takes p[16]); gives how many bytes it took (16 or 17) and moves out
// past the characters, or gives 0 and writes nothing when the block holds
// anything else. Writes 32 bytes at out whatever it takes.
__attribute__((target("ssse3"))) inline unsigned DecodeBlock(const unsigned char* p, char16_t*& out) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const unsigned high = static_cast<unsigned>(_mm_movemask_epi8(v));
  if (high == 0) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(v, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpackhi_epi8(v, zero));
    out += 16;
    return 16;
  }
  // As signed bytes: continuation bytes 80-BF are -128..-65, leads C2-DF
  // are -62..-33, and C0, C1 and E0-FF are what a block must not hold.
  const __m128i isContinuation = _mm_cmplt_epi8(v, _mm_set1_epi8(-64));
  const unsigned continuation = static_cast<unsigned>(_mm_movemask_epi8(isContinuation));
  const unsigned lead = high & ~continuation;
  const __m128i notLead = _mm_or_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(-33)), _mm_cmplt_epi8(v, _mm_set1_epi8(-62)));
  const unsigned bad = static_cast<unsigned>(_mm_movemask_epi8(notLead)) & lead;
  // Every continuation has its lead before it and every lead but the last
  // byte's its continuation after it; the last byte's is the byte beyond.
  // One test of all three, without a branch on the last byte, which random
  // text would make hard to guess.
  const unsigned leadAtEnd = lead >> 15;
  const unsigned beyond = static_cast<unsigned>((p[16] & 0xC0u) != 0x80u);
  if ((bad | (continuation ^ ((lead << 1) & 0xFFFFu)) | (leadAtEnd & beyond)) != 0) return 0;
  // Each byte's character as its low and its high byte: a lead's from its
  // five bits and the six of the byte after it, an ASCII byte's itself.
  const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
  const __m128i isLead = _mm_andnot_si128(isContinuation, _mm_cmplt_epi8(v, zero));
  const __m128i pairLow = _mm_or_si128(_mm_and_si128(_mm_slli_epi16(v, 6), _mm_set1_epi8(static_cast<char>(0xC0))),
                                       _mm_and_si128(next, _mm_set1_epi8(0x3F)));
  const __m128i low = _mm_or_si128(_mm_and_si128(isLead, pairLow), _mm_andnot_si128(isLead, v));
  const __m128i highBits = _mm_and_si128(isLead, _mm_and_si128(_mm_srli_epi16(v, 2), _mm_set1_epi8(0x07)));
  // The characters of the bytes that begin one, moved together.
  const unsigned starts = ~continuation & 0xFFFFu;
  const std::size_t loStarts = starts & 0xFFu, hiStarts = starts >> 8;
  const __m128i loTake = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kLaneShuffle.take[loStarts].data()));
  const __m128i hiTake = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kLaneShuffle.take[hiStarts].data()));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(_mm_unpacklo_epi8(low, highBits), loTake));
  out += kLaneShuffle.bytes[loStarts] / 2;
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(_mm_unpackhi_epi8(low, highBits), hiTake));
  out += kLaneShuffle.bytes[hiStarts] / 2;
  return 16 + leadAtEnd;
}

#if defined(TARNWICK_AVX2)
// The shuffles of masks a and b, one for each half of a register.
__attribute__((target("avx2"))) inline __m256i TwoShuffles(const ByteShuffle& shuffle, std::size_t a, std::size_t b) {
  const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(shuffle.take[a].data()));
  const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(shuffle.take[b].data()));
  return _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
}

// Byte masks for a block of thirty-two that starts at place `from`: the
// thirty-two bytes at kFromOn.data() + 32 - from are all ones from place
// `from` on, those at kAtStart.data() + 32 - from at that place alone.
constexpr std::array<char, 64> kFromOn = [] {
  std::array<char, 64> bytes{};
  for (std::size_t j = 32; j < 64; ++j) bytes[j] = static_cast<char>(0xFF);
  return bytes;
}();
constexpr std::array<char, 64> kAtStart = [] {
  std::array<char, 64> bytes{};
  bytes[32] = static_cast<char>(0xFF);
  return bytes;
}();

// For each mask of eight bits over the eight bytes of a group, the places
// of its set bits in order, then 0x80 (which gives a zero byte): the byte
// shuffle that moves the group's bytes that begin a character to its
// front. kGroupTake[1] is the same for a group that is the second eight
// bytes of a lane.
constexpr std::array<std::array<std::array<char, 8>, 256>, 2> kGroupTake = [] {
  std::array<std::array<std::array<char, 8>, 256>, 2> take{};
  for (std::size_t half = 0; half < 2; ++half) {
    for (std::size_t mask = 0; mask < 256; ++mask) {
      std::size_t n = 0;
      for (std::size_t k = 0; k < 8; ++k) {
        if ((mask >> k & 1) != 0) take[half][mask][n++] = static_cast<char>(8 * half + k);
      }
      for (; n < 8; ++n) take[half][mask][n] = static_cast<char>(0x80);
    }
  }
  return take;
}();

// The shuffle of the four groups of thirty-two bytes by their masks.
__attribute__((target("avx2"))) inline __m256i GroupShuffles(const unsigned (&group)[4]) {
  const auto half = [](unsigned first, unsigned second) __attribute__((target("avx2"))) {
    int64_t a, b;
    std::memcpy(&a, kGroupTake[0][first].data(), 8);
    std::memcpy(&b, kGroupTake[1][second].data(), 8);
    return _mm_insert_epi64(_mm_cvtsi64_si128(a), b, 1);
  };
  return _mm256_inserti128_si256(_mm256_castsi128_si256(half(group[0], group[1])), half(group[2], group[3]), 1);
}

// Thirty-two copies of a byte, read from memory by the instruction that
// uses them.
struct alignas(32) ByteRow {
  std::array<char, 32> bytes;
};
constexpr ByteRow Spread(int byte) {
  ByteRow row{};
  for (char& b : row.bytes) b = static_cast<char>(byte);
  return row;
}
__attribute__((target("avx2"))) inline __m256i Load(const ByteRow& row) {
  return _mm256_load_si256(reinterpret_cast<const __m256i*>(row.bytes.data()));
}

// The rows DecodeLoaded32 compares and masks with. The loop reaches them
// through an address the compiler cannot see into: seeing the values, it
// would make each row anew, in three instructions, every time it is used.
struct PairRows {
  ByteRow continuationAbove = Spread(-65), leadOffset = Spread(0x42), leadAbove = Spread(-99), topBits = Spread(0x80),
          lowTwo = Spread(0xC0), lowSix = Spread(0x3F), lowThree = Spread(0x07);
};
constexpr PairRows kPairRows;
// rows, through an address the compiler cannot see into.
template <typename Rows>
inline const Rows& Opaque(const Rows& rows) {
  const Rows* at = &rows;
  asm("" : "+r"(at));
  return *at;
}

// Decodes the thirty-two bytes v from place `from` on (0, or in the last
// block of a line the first place not decoded yet), next being the same
// bytes moved down by one place with the byte after them on top, when those
// places hold only ASCII and two-byte sequences whose continuation lies in
// the block or, for a lead in the last place, is the byte after it. Moves
// out past the characters and gives how many bytes they take; gives 0 and
// moves nothing when the places hold anything else. Writes 64 bytes at out
// whatever it takes. The last block of a line (kLast) has no byte after it
// (next's top is 0) and no block of ASCII alone taken at once.
template <bool kLast>
__attribute__((target("avx2,popcnt"))) inline unsigned DecodeLoaded32(const PairRows& rows, __m256i v, __m256i next,
                                                                      int from, char16_t*& out) {
  const auto high = static_cast<unsigned>(_mm256_movemask_epi8(v));
  if (!kLast && high == 0) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_cvtepu8_epi16(_mm256_castsi256_si128(v)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 16), _mm256_cvtepu8_epi16(_mm256_extracti128_si256(v, 1)));
    out += 32;
    return 32;
  }
  // As signed bytes continuation bytes 80-BF are -65 or below, leads C2-DF
  // less 0x42 are -99 or below, and nothing else is. Their complements are
  // what is compared: the constant comes second, as an instruction can read
  // it from memory there.
  const __m256i notContinuation = _mm256_cmpgt_epi8(v, Load(rows.continuationAbove));
  const __m256i nextNotContinuation = _mm256_cmpgt_epi8(next, Load(rows.continuationAbove));
  const __m256i notLead = _mm256_cmpgt_epi8(_mm256_sub_epi8(v, Load(rows.leadOffset)), Load(rows.leadAbove));
  // What does not decode shows in the top bit of a byte: a lead whose next
  // byte is no continuation or a continuation after a byte that is no lead
  // (the one after the other differs), a byte of 128 or more that is
  // neither (C0, C1, E0-FF), and a continuation in the first place.
  const __m256i firstPlace = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kAtStart.data() + 32 - from));
  __m256i wrong = _mm256_or_si256(_mm256_xor_si256(notLead, nextNotContinuation),
                                  _mm256_and_si256(_mm256_and_si256(v, notContinuation), notLead));
  if (kLast) {
    wrong = _mm256_and_si256(wrong, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kFromOn.data() + 32 - from)));
  }
  wrong = _mm256_or_si256(wrong, _mm256_andnot_si256(notContinuation, firstPlace));
  if (!_mm256_testz_si256(wrong, Load(rows.topBits))) return 0;
  // Each byte's character as its low and its high byte: a lead's from its
  // five bits and the six of the byte after it, an ASCII byte's itself.
  const __m256i pairLow = _mm256_or_si256(_mm256_and_si256(_mm256_slli_epi16(v, 6), Load(rows.lowTwo)),
                                          _mm256_and_si256(next, Load(rows.lowSix)));
  const __m256i low = _mm256_blendv_epi8(pairLow, v, notLead);
  const __m256i highBits = _mm256_andnot_si256(notLead, _mm256_and_si256(_mm256_srli_epi16(v, 2), Load(rows.lowThree)));
  // The low and the high bytes of the bytes that begin a character moved
  // to the front of each group of eight, then paired: one half of a
  // register holds the characters of bytes 0-7 and 16-23, the other those
  // of bytes 8-15 and 24-31.
  unsigned starts = static_cast<unsigned>(_mm256_movemask_epi8(notContinuation));
  if (kLast) starts &= ~0u << from;
  const unsigned group[4] = {starts & 0xFFu, starts >> 8 & 0xFFu, starts >> 16 & 0xFFu, starts >> 24};
  const __m256i take = GroupShuffles(group);
  const __m256i lowTaken = _mm256_shuffle_epi8(low, take), highTaken = _mm256_shuffle_epi8(highBits, take);
  const __m256i a = _mm256_unpacklo_epi8(lowTaken, highTaken);
  const __m256i b = _mm256_unpackhi_epi8(lowTaken, highTaken);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(a));
  out += std::popcount(group[0]);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(b));
  out += std::popcount(group[1]);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_extracti128_si256(a, 1));
  out += std::popcount(group[2]);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_extracti128_si256(b, 1));
  out += std::popcount(group[3]);
  // A lead in the last place takes the byte after the block.
  return kLast ? static_cast<unsigned>(32 - from) : 32 + ((high & starts) >> 31);
}

// DecodeBlock apart, for the rare block that DecodeLoaded32 does not take:
// what it needs is made only then, not on every call of the loop's function.
struct BlockDecoded {
  unsigned took;
  char16_t* out;
};
__attribute__((target("ssse3"), noinline)) BlockDecoded DecodeBlockApart(const unsigned char* p, char16_t* out) {
  const unsigned took = DecodeBlock(p, out);
  return {took, out};
}

// The left bytes at p (fewer than 32) at the top of a block of zeros.
__attribute__((target("avx2"), noinline)) __m256i ShortLineBlock(const unsigned char* p, std::ptrdiff_t left) {
  alignas(32) unsigned char block[32] = {};
  std::memcpy(block + 32 - left, p, static_cast<std::size_t>(left));
  return _mm256_load_si256(reinterpret_cast<const __m256i*>(block));
}

// Thirty-two bytes at a time while they allow it, else sixteen, and the
// last thirty-two or fewer bytes of the line as one block: the line's last
// thirty-two where it has them, else its bytes at the top of a block of
// zeros, decoded from the first place not decoded yet. Stops where neither
// decodes or where the characters might pass full (into has room for 32
// characters beyond it).
__attribute__((target("avx2,popcnt"))) void DecodeWideBlocks(const unsigned char* begin, const unsigned char*& from,
                                                             const unsigned char* end, char16_t*& into,
                                                             const char16_t* full) {
  const unsigned char* p = from;
  char16_t* out = into;
  const PairRows& rows = Opaque(kPairRows);
  const auto block = [&]() __attribute__((target("avx2,popcnt"))) {
    const unsigned took = DecodeLoaded32<false>(rows, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)),
                                                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 1)), 0, out);
    if (took != 0) return took;
    const BlockDecoded half = DecodeBlockApart(p, out);
    out = half.out;
    return half.took;
  };
  // A block gives at most as many characters as it takes bytes, so blocks
  // may start up to where the room left would be used up by one character
  // a byte: one bound for the loop instead of one for bytes and one for
  // room. Where pairs leave room for more, the loop goes on with both.
  const std::ptrdiff_t reach = std::min(end - p - 33, (full - out) - 32);
  unsigned took = 1;
  if (reach >= 0) {
    const unsigned char* const last = p + reach;
    while (p <= last && (took = block()) != 0) p += took;
  }
  while (took != 0 && end - p >= 33 && full - out >= 32 && (took = block()) != 0) p += took;
  // Characters are never more than the bytes they take.
  const std::ptrdiff_t left = end - p;
  if (left > 0 && left <= 32 && full - out >= left) {
    const __m256i v =
        end - begin >= 32 ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(end - 32)) : ShortLineBlock(p, left);
    // The same bytes one place down, a zero on top.
    const __m256i next = _mm256_alignr_epi8(_mm256_permute2x128_si256(v, v, 0x81), v, 1);
    if (DecodeLoaded32<true>(rows, v, next, static_cast<int>(32 - left), out) != 0) p = end;
  }
  from = p;
  into = out;
}
#endif

// The vector tier of DecodePairs: sixteen bytes at a time as long as they
// hold only ASCII and two-byte sequences that end within them, and then
// the last sixteen or fewer bytes of the line the same way, copied out with
// zero bytes after them (each of which then stands for one character, taken
// back at once). Stops before a block that holds anything else. Checked, as
// all of AssignDecoded, against reference::AssignDecoded.
__attribute__((target("ssse3"))) void DecodeBlocks(const unsigned char*& from, const unsigned char* end,
                                                   char16_t*& into, const char16_t* full) {
  // Locals, so that the stores of characters are not taken to change them.
  const unsigned char* p = from;
  char16_t* out = into;
  while (end - p >= 17 && full - out >= 16) {
    const unsigned took = DecodeBlock(p, out);
    if (took == 0) break;
    p += took;
  }
  const std::ptrdiff_t left = end - p;
  if (left > 0 && left <= 16 && full - out >= 16) {
    unsigned char last[32] = {};
    std::memcpy(last, p, static_cast<std::size_t>(left));
    if (DecodeBlock(last, out) != 0) {
      out -= 16 - left;
      p = end;
    }
  }
  from = p;
  into = out;
}
#endif

// Decodes from p as long as the bytes are ASCII and two-byte sequences
// (accented Latin, Greek, Cyrillic, ...), the common case, into out up to
// full; stops at anything else and before the last byte. The scalar loop
// takes either kind without a branch on which it is, since in mixed text
// that would be guessed wrong half the time. The line starts at begin: the
// vector tiers may read any of its bytes.
void DecodePairs([[maybe_unused]] const unsigned char* begin, const unsigned char*& p, const unsigned char* end,
                 char16_t*& out, const char16_t* full) {
#if defined(TARNWICK_AVX2)
  if (TARNWICK_HAS_AVX2()) {
    DecodeWideBlocks(begin, p, end, out, full);
    if (p == end) return;
  }
#endif
#if defined(TARNWICK_SSSE3)
  if (TARNWICK_HAS_SSSE3()) DecodeBlocks(p, end, out, full);
#endif
  const unsigned char* const last = end - 1;  // a pair starts before it
  while (p < last && out < full) {
    const unsigned b = p[0];
    const unsigned c = p[1];
    const unsigned ascii = static_cast<unsigned>(b < 0x80u);  // 0 or 1
    const unsigned pair =
        static_cast<unsigned>(b - 0xC2u <= 0xDFu - 0xC2u) & static_cast<unsigned>((c ^ 0x80u) < 0x40u);
    if ((ascii | pair) == 0) break;
    const unsigned keep = 0u - ascii;  // every bit set for ASCII
    *out++ = static_cast<char16_t>((b & keep) | ((((b & 0x1Fu) << 6) | (c & 0x3Fu)) & ~keep));
    p += 2 - ascii;
  }
}

// The rest of the bytes from i, after the n characters of narrow, when a
// character beyond U+FFFF comes: four bytes a character from there on.
std::size_t AssignWide(TextBase& text, std::string_view bytes, std::size_t i, const char16_t* narrow, int n) {
  const int capacity = text.Capacity();
  Char chars[kMaxText];
  for (int k = 0; k < n; ++k) chars[k] = narrow[k];
  while (i < bytes.size() && n < capacity) {
    Char value = 0;
    const int length = DecodeOne(bytes, i, value);
    if (length == 0) {
      chars[n++] = ByteChar(static_cast<unsigned char>(bytes[i]));
      ++i;
    } else {
      chars[n++] = value;
      i += static_cast<std::size_t>(length);
    }
  }
  // Values, stored at the width they need.
  text.Assign(TextView(reinterpret_cast<const char*>(chars), static_cast<std::size_t>(n), 4));
  return i;
}

}  // namespace

std::size_t AssignDecoded(TextBase& text, std::string_view bytes, Charset charset) {
  const int capacity = text.Capacity();
  // A line in a single-byte locale, or of ASCII alone: the bytes are the
  // characters.
  if (charset == Charset::kBytes || AllAscii(bytes)) {
    text.Assign(bytes);
    return std::min(bytes.size(), static_cast<std::size_t>(capacity));
  }
  // Characters up to U+FFFF and kept bytes fit in two bytes each, which is
  // how a text stores them: they are decoded into that form directly, and
  // only a line with a character beyond takes four bytes a character.
  // An ASCII start is decoded with the rest, many bytes at a time. The
  // vector tiers write whole blocks: room for one beyond the capacity.
  char16_t narrow[kMaxText + 32];
  int n = 0;
  std::size_t i = 0;
  // Whether a sequence of more than one byte was decoded: its character
  // needs two bytes, and without one every character is its own byte.
  bool multiByte = false;
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t size = bytes.size();
  bool tiersTried = false;  // the vector tiers stopped where i is
#if defined(TARNWICK_AVX2)
  if (TARNWICK_HAS_AVX2()) {
    // The usual line, decoded whole by the widest tier: its bytes are ASCII
    // and pairs, not ASCII alone, so it holds a pair.
    const unsigned char* p = data;
    char16_t* out = narrow;
    DecodeWideBlocks(data, p, data + size, out, narrow + capacity);
    i = static_cast<std::size_t>(p - data);
    n = static_cast<int>(out - narrow);
    multiByte = i != static_cast<std::size_t>(n);
    if (i == size) {
      text.AssignTwoByte(narrow, n);
      return i;
    }
    tiersTried = true;
  }
#endif
  while (i < size && n < capacity) {
    if (!tiersTried) {
      const unsigned char* p = data + i;
      char16_t* out = narrow + n;
      DecodePairs(data, p, data + size, out, narrow + capacity);
      // A pair takes two bytes for its one character.
      multiByte = multiByte || p - (data + i) != out - (narrow + n);
      i = static_cast<std::size_t>(p - data);
      n = static_cast<int>(out - narrow);
      if (i >= size || n >= capacity) break;
    }
    tiersTried = false;
    // Anything else (or the last byte) by the full rules, and the bytes
    // after it so too up to sixteen on: where one sequence is neither ASCII
    // nor a pair, more of them tend to follow (Chinese, say), on which the
    // vector tiers would stop again at once.
    const std::size_t until = std::min(size, i + 16);
    do {
      Char value = 0;
      const int length = DecodeOne(bytes, i, value);
      if (length == 0) {
        narrow[n++] = static_cast<char16_t>(ByteChar(data[i]));
        ++i;
      } else if (value <= 0xFFFF) {
        narrow[n++] = static_cast<char16_t>(value);
        i += static_cast<std::size_t>(length);
        multiByte = multiByte || length > 1;
      } else {
        return AssignWide(text, bytes, i, narrow, n);
      }
    } while (i < until && n < capacity);
  }
  if (multiByte) {
    text.AssignTwoByte(narrow, n);
  } else {
    // ASCII and kept bytes alone: one byte a character, the bytes themselves.
    text.Assign(bytes.substr(0, i));
  }
  return i;
}

// ---- TextView ----

std::size_t TextView::find(Char c, std::size_t pos) const {
  if (width_ == 1) {
    if (StorageWidth(c) != 1) return npos;
    const auto byte = static_cast<char>(IsKeptByte(c) ? c - kByteEscape : c);
    return Narrow().find(byte, pos);
  }
  if (width_ == 2) {
    // Two bytes a character: compared as stored, eight at a time where the
    // processor can.
    if (StorageWidth(c) > 2) return npos;
    const auto unit = static_cast<char16_t>(c);
#if defined(TARNWICK_SSE2)
    const __m128i spread = _mm_set1_epi16(static_cast<short>(unit));
    for (; pos + 8 <= size_; pos += 8) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data_ + 2 * pos));
      const auto same = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(v, spread)));
      if (same != 0) return pos + static_cast<std::size_t>(std::countr_zero(same)) / 2;
    }
#endif
    for (std::size_t i = pos; i < size_; ++i) {
      char16_t here;
      std::memcpy(&here, data_ + 2 * i, 2);
      if (here == unit) return i;
    }
    return npos;
  }
  for (std::size_t i = pos; i < size_; ++i)
    if ((*this)[i] == c) return i;
  return npos;
}

namespace {

// The first place from pos where the m (at least one) characters of pattern
// stand in the size characters of data, stored as T each. Where the
// processor can, sixteen bytes of places at a time are looked at by their
// first and last character together, and only the places where both fit
// are compared in full. Checked against reference::Find.
template <typename T>
std::size_t FindStored(const char* data, std::size_t size, const T* pattern, std::size_t m, std::size_t pos) {
  if (m > size || pos > size - m) return TextView::npos;
  const auto at = [data](std::size_t i) {
    T c;
    std::memcpy(&c, data + i * sizeof(T), sizeof(T));
    return c;
  };
  const auto fits = [&](std::size_t i) {
    std::size_t k = 1;
    while (k < m && at(i + k) == pattern[k]) ++k;
    return k >= m;
  };
  std::size_t i = pos;
#if defined(TARNWICK_SSE2)
  if constexpr (sizeof(T) <= 2) {
    constexpr std::size_t kPlaces = 16 / sizeof(T);
    const auto spread = [](T c) {
      return sizeof(T) == 1 ? _mm_set1_epi8(static_cast<char>(c)) : _mm_set1_epi16(static_cast<short>(c));
    };
    const auto same = [](__m128i a, __m128i b) {
      return sizeof(T) == 1 ? _mm_cmpeq_epi8(a, b) : _mm_cmpeq_epi16(a, b);
    };
    const __m128i first = spread(pattern[0]);
    const __m128i last = spread(pattern[m - 1]);
    // A pattern of up to sixteen bytes is compared at a place in one go
    // where the sixteen bytes from there lie within the text.
    const std::size_t patternBytes = m * sizeof(T);
    const __m128i whole = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pattern));
    const unsigned wholeBits = patternBytes >= 16 ? 0xFFFFu : (1u << patternBytes) - 1;
    const auto fitsAt = [&](std::size_t place) {
      if (patternBytes > 16 || place + kPlaces > size) return fits(place);
      const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + place * sizeof(T)));
      return (static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(here, whole))) & wholeBits) == wholeBits;
    };
    // One bit a place: of the two bits of a two-byte character, the lower.
    const unsigned placeBits = sizeof(T) == 1 ? 0xFFFFu : 0x5555u;
    // The places from i that the block from `from` finds.
    const auto block = [&](std::size_t from, std::size_t i) -> std::size_t {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + from * sizeof(T)));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + (from + m - 1) * sizeof(T)));
      unsigned places = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(same(a, first), same(b, last))));
      places &= placeBits & (~0u << ((i - from) * sizeof(T)));
      for (; places != 0; places &= places - 1) {
        const std::size_t place = from + static_cast<std::size_t>(std::countr_zero(places)) / sizeof(T);
        if (fitsAt(place)) return place;
      }
      return TextView::npos;
    };
    if (size >= m - 1 + kPlaces) {
      for (; i + m - 1 + kPlaces <= size; i += kPlaces) {
        const std::size_t found = block(i, i);
        if (found != TextView::npos) return found;
      }
      // The last places: the block that ends with the text, from i on.
      return i + m <= size ? block(size - (m - 1) - kPlaces, i) : TextView::npos;
    }
  }
#endif
  for (; i + m <= size; ++i) {
    if (at(i) == pattern[0] && fits(i)) return i;
  }
  return TextView::npos;
}

}  // namespace

std::size_t TextView::find(TextView t, std::size_t pos) const {
  if (t.size_ > size_) return npos;
  if (t.size_ == 0) return pos <= size_ ? pos : npos;
  if (t.size_ == 1) return find(t[0], pos);
  if (t.size_ > static_cast<std::size_t>(kMaxText)) {
    // Longer than any text: character by character.
    for (std::size_t i = pos; i + t.size_ <= size_; ++i) {
      std::size_t k = 0;
      while (k < t.size_ && (*this)[i + k] == t[k]) ++k;
      if (k == t.size_) return i;
    }
    return npos;
  }
  // The pattern as the text stores its characters, compared unit by unit. A
  // pattern character wider than the text's storage is in no place of it.
  if (width_ == 1) {
    unsigned char pattern[kMaxText];
    std::memset(pattern, 0, 16);  // a short pattern is read as sixteen bytes
    for (std::size_t k = 0; k < t.size_; ++k) {
      const Char c = t[k];
      if (StorageWidth(c) > 1) return npos;
      pattern[k] = static_cast<unsigned char>(IsKeptByte(c) ? c - kByteEscape : c);
    }
    return FindStored(data_, size_, pattern, t.size_, pos);
  }
  if (width_ == 2) {
    char16_t pattern[kMaxText];
    std::memset(pattern, 0, 16);
    for (std::size_t k = 0; k < t.size_; ++k) {
      const Char c = t[k];
      if (StorageWidth(c) > 2) return npos;
      pattern[k] = static_cast<char16_t>(c);
    }
    return FindStored(data_, size_, pattern, t.size_, pos);
  }
  Char pattern[kMaxText];
  for (std::size_t k = 0; k < t.size_; ++k) pattern[k] = t[k];
  return FindStored(data_, size_, pattern, t.size_, pos);
}

std::size_t TextView::find_first_not_of(Char c) const {
  for (std::size_t i = 0; i < size_; ++i)
    if ((*this)[i] != c) return i;
  return npos;
}

bool operator==(TextView a, TextView b) {
  if (a.size_ != b.size_) return false;
  if (a.width_ == b.width_)
    return a.size_ == 0 || std::memcmp(a.data_, b.data_, a.size_ * static_cast<std::size_t>(a.width_)) == 0;
  for (std::size_t i = 0; i < a.size_; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

#if defined(TARNWICK_SSSE3)
namespace {

// By which of the eight characters of a block are ASCII (bit k for
// character k): the first byte of each two-byte form, and the second of
// those that are not ASCII.
constexpr ByteShuffle kPairShuffle = MakeShuffle([](int mask, int k) { return (mask >> k & 1) != 0 ? 1 : 2; });

#if defined(TARNWICK_AVX2)
// Thirty-two bytes that hold sixteen copies of a two-byte unit.
constexpr ByteRow SpreadUnits(int unit) {
  ByteRow row{};
  for (std::size_t k = 0; k < row.bytes.size(); k += 2) {
    row.bytes[k] = static_cast<char>(unit & 0xFF);
    row.bytes[k + 1] = static_cast<char>(unit >> 8);
  }
  return row;
}

// The rows EncodePairs16 tests and masks with, reached as kPairRows is.
struct EncodeRows {
  ByteRow beyondPairs = SpreadUnits(0xF800), asciiBelow = SpreadUnits(0x80), formBits = SpreadUnits(0x3F1F),
          formMarks = SpreadUnits(0x80C0);
};
constexpr EncodeRows kEncodeRows;

// Encodes the sixteen characters stored at `at` when all are below U+0800,
// else gives false and writes nothing: each one's one- or two-byte form
// made in its lane, and the bytes that are used moved together in each half
// of a register. The first `again` of them were encoded just before out,
// which goes back over them first. Writes 32 bytes from where it starts.
__attribute__((target("avx2,popcnt"))) inline bool EncodePairs16(const EncodeRows& rows, const char* at,
                                                                 std::size_t again, char*& out) {
  const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
  if (!_mm256_testz_si256(v, Load(rows.beyondPairs))) return false;
  const __m256i ascii = _mm256_cmpgt_epi16(Load(rows.asciiBelow), v);
  // The two-byte form: the lead, 0xC0 and the top five bits, in the low
  // byte, the continuation, 0x80 and the low six bits, in the high byte.
  const __m256i pair = _mm256_or_si256(
      _mm256_and_si256(_mm256_or_si256(_mm256_slli_epi16(v, 8), _mm256_srli_epi16(v, 6)), Load(rows.formBits)),
      Load(rows.formMarks));
  const __m256i forms = _mm256_blendv_epi8(pair, v, ascii);
  // Bits 0-7: the first eight characters' ASCII marks, bits 16-23 the others'.
  const auto marks = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_packs_epi16(ascii, _mm256_setzero_si256())));
  const unsigned first = marks & 0xFFu, second = marks >> 16 & 0xFFu;
  if (again != 0) {
    // Each of them took two bytes, or one if it is ASCII.
    const unsigned asciiBefore = (first | second << 8) & ((1u << again) - 1);
    out -= 2 * again - static_cast<std::size_t>(std::popcount(asciiBefore));
  }
  const __m256i shuffled = _mm256_shuffle_epi8(forms, TwoShuffles(kPairShuffle, first, second));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(shuffled));
  out += kPairShuffle.bytes[first];
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_extracti128_si256(shuffled, 1));
  out += kPairShuffle.bytes[second];
  return true;
}

// The AVX2 tier of EncodeTo for two-byte-stored characters: sixteen at a
// time, and the last fewer than sixteen as the sixteen that end the text,
// those before them encoded again over themselves. Stops where
// EncodePairs16 does or where the text has fewer than sixteen characters.
// Checked, as all of EncodeTo, against reference::EncodeTo.
__attribute__((target("avx2,popcnt"))) char* EncodeWidePairs(const char* stored, std::size_t& from, std::size_t n,
                                                             char* out) {
  const EncodeRows& rows = Opaque(kEncodeRows);
  std::size_t i = from;
  for (; i + 16 <= n; i += 16) {
    if (!EncodePairs16(rows, stored + 2 * i, 0, out)) {
      from = i;
      return out;
    }
  }
  if (i < n && n >= 16 && EncodePairs16(rows, stored + 2 * (n - 16), i - (n - 16), out)) i = n;
  from = i;
  return out;
}
#endif

// The vector tier of EncodeTo for two-byte-stored characters where the
// processor has no AVX2, and for the end of a text of fewer than sixteen:
// eight at a time while all are below U+0800, each one's one- or two-byte
// form made in its lane, and the bytes that are used then moved together by
// one shuffle. Gives where it stopped; from is the next character. Checked,
// as all of EncodeTo, against reference::EncodeTo.
__attribute__((target("ssse3"))) char* EncodePairs(const char* stored, std::size_t& from, std::size_t n, char* out) {
  // A local index, so that the stores of bytes are not taken to change it.
  std::size_t i = from;
  const __m128i zero = _mm_setzero_si128();
  const __m128i beyondAscii = _mm_set1_epi16(static_cast<short>(0xFF80));
  const __m128i beyondPairs = _mm_set1_epi16(static_cast<short>(0xF800));
  const __m128i leadMark = _mm_set1_epi16(0xC0);
  const __m128i lowSix = _mm_set1_epi16(0x3F);
  const __m128i continuationMark = _mm_set1_epi16(0x80);
  for (; i + 8 <= n; i += 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(stored + 2 * i));
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(v, beyondPairs), zero)) != 0xFFFF) break;
    const __m128i ascii = _mm_cmpeq_epi16(_mm_and_si128(v, beyondAscii), zero);
    const __m128i lead =
        _mm_or_si128(_mm_and_si128(ascii, v), _mm_andnot_si128(ascii, _mm_or_si128(_mm_srli_epi16(v, 6), leadMark)));
    const __m128i continuation = _mm_or_si128(_mm_and_si128(v, lowSix), continuationMark);
    const __m128i forms = _mm_or_si128(lead, _mm_slli_epi16(continuation, 8));
    const auto mask = static_cast<std::size_t>(_mm_movemask_epi8(_mm_packs_epi16(ascii, zero)) & 0xFF);
    const __m128i take = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kPairShuffle.take[mask].data()));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(forms, take));
    out += kPairShuffle.bytes[mask];
  }
  from = i;
  return out;
}

}  // namespace
#endif

char* EncodeTo(TextView s, char* out) {
  const std::size_t n = s.size();
  if (n == 0) return out;
  if (s.Width() == 1) {
    std::memcpy(out, s.Narrow().data(), n);
    return out + n;
  }
  const char* stored = s.Stored().data();
  if (s.Width() == 2) {
    std::size_t i = 0;
#if defined(TARNWICK_AVX2)
    if (TARNWICK_HAS_AVX2()) {
      out = EncodeWidePairs(stored, i, n, out);
      if (i == n) return out;
    }
#endif
#if defined(TARNWICK_SSSE3)
    if (TARNWICK_HAS_SSSE3()) out = EncodePairs(stored, i, n, out);
#endif
    for (; i < n; ++i) {
      char16_t c;
      std::memcpy(&c, stored + 2 * i, 2);
      if (c >= 0x800) {
        out = PutEncoded(c, out);
        continue;
      }
      // ASCII or a two-byte form, without a branch on which: in mixed text
      // that would be guessed wrong half the time. Both bytes are written
      // (out has room for four), the second used only by a pair.
      const unsigned ascii = static_cast<unsigned>(c < 0x80);
      out[0] = static_cast<char>(ascii != 0 ? c : 0xC0 | c >> 6);
      out[1] = static_cast<char>(0x80 | (c & 0x3F));
      out += 2 - ascii;
    }
    return out;
  }
  for (std::size_t i = 0; i < n; ++i) out = PutEncoded(s[i], out);
  return out;
}

void TextView::AppendTo(std::string& out) const {
  if (width_ == 1) {
    out.append(Narrow());
    return;
  }
  const std::size_t at = out.size();
  out.resize(at + size_ * kMaxCharBytes);
  char* end = EncodeTo(*this, out.data() + at);
  out.resize(static_cast<std::size_t>(end - out.data()));
}

std::string TextView::Str() const {
  std::string out;
  AppendTo(out);
  return out;
}

// ---- TextBase ----

void TextBase::Store(int i, Char c) {
  if (width_ == 1) {
    inline_[i] = static_cast<char>(IsKeptByte(c) ? c - kByteEscape : c);
  } else if (width_ == 2) {
    const auto value = static_cast<char16_t>(c);
    std::memcpy(Bytes() + 2 * i, &value, 2);
  } else {
    std::memcpy(Bytes() + 4 * i, &c, 4);
  }
}

namespace {

// The bytes of a block with room for units * unit characters of width bytes.
std::size_t BlockBytes(int units, int unit, int width) {
  return static_cast<std::size_t>(units) * static_cast<std::size_t>(unit) * static_cast<std::size_t>(width);
}

char32_t* NewBlock(int units, int unit, int width) {
  return static_cast<char32_t*>(TextBlocks().Take(BlockBytes(units, unit, width)));
}

}  // namespace

void TextBase::DropBlock() noexcept { TextBlocks().Give(Block(), BlockBytes(roomUnits_, kRoomUnit, wideWidth_)); }

void TextBase::UseWidth(int width, int chars) {
  if (width == 1 || chars * width <= cap_) {
    // The characters take the place of the block's address.
    if (wideWidth_ != 0) DropBlock();
    wideWidth_ = 0;
    roomUnits_ = 0;
  } else if (wideWidth_ < width || roomUnits_ * kRoomUnit < chars) {
    // Room for the length rounded up to whole units, at least one; never
    // beyond the capacity.
    const int room = chars < 1 ? 1 : chars < cap_ ? chars : cap_;
    const int units = (room + kRoomUnit - 1) / kRoomUnit;
    char32_t* block = NewBlock(units, kRoomUnit, width);
    if (wideWidth_ != 0) DropBlock();
    std::memcpy(inline_, &block, sizeof block);
    wideWidth_ = static_cast<uint8_t>(width);
    roomUnits_ = static_cast<uint8_t>(units);
  }
  width_ = static_cast<uint8_t>(width);
}

void TextBase::Widen(int width, int chars) {
  if (width <= width_) {
    MakeRoom(chars);
    return;
  }
  Char values[kMaxText];
  const int n = len_;
  Unpack(View(), n, values);
  UseWidth(width, chars > n ? chars : n);
  for (int i = 0; i < n; ++i) Store(i, values[i]);
}

void TextBase::Regrow(int chars) {
  // The content moves, as stored, into a block of the same width with more room.
  const int n = len_;
  const int width = width_;
  const auto bytes = static_cast<std::size_t>(n) * static_cast<std::size_t>(width);
  if (wideWidth_ != 0 && chars * width > cap_) {
    // From the old block straight into the new one: one copy.
    const int room = chars < cap_ ? chars : cap_;
    const int units = (room + kRoomUnit - 1) / kRoomUnit;
    char32_t* block = NewBlock(units, kRoomUnit, width);
    if (bytes > 0) std::memcpy(block, Block(), bytes);
    DropBlock();
    std::memcpy(inline_, &block, sizeof block);
    wideWidth_ = static_cast<uint8_t>(width);
    roomUnits_ = static_cast<uint8_t>(units);
    return;
  }
  // The characters held in place of a block's address go out and back.
  char kept[kMaxText * sizeof(Char)];
  if (bytes > 0) std::memcpy(kept, Bytes(), bytes);
  UseWidth(1, 0);
  UseWidth(width, chars > n ? chars : n);
  if (bytes > 0) std::memcpy(Bytes(), kept, bytes);
}

bool TextBase::Overlaps(const char* from, std::size_t bytes) const {
  const auto start = reinterpret_cast<std::uintptr_t>(from), end = start + bytes;
  const auto within = [&](const char* storage, std::size_t size) {
    const auto first = reinterpret_cast<std::uintptr_t>(storage);
    return start < first + size && first < end;
  };
  if (within(inline_, static_cast<std::size_t>(cap_))) return true;
  return wideWidth_ != 0 &&
         within(reinterpret_cast<const char*>(Block()), static_cast<std::size_t>(roomUnits_) * kRoomUnit * wideWidth_);
}

void TextBase::Assign(TextView s) {
  touched_ = 1;
  const int n = static_cast<int>(s.size() < static_cast<std::size_t>(cap_) ? s.size() : static_cast<std::size_t>(cap_));
  if (s.Width() == 1) {
    // A narrow view never points into a block, so dropping the block is safe.
    UseWidth(1, n);
    len_ = static_cast<int16_t>(n);
    // An empty view may hold a null pointer, which memmove must not be given.
    if (n > 0) std::memmove(inline_, s.Narrow().data(), static_cast<std::size_t>(n));
    return;
  }
  if (s.Width() == 2) {
    // Two bytes a character, as the text itself would store them unless
    // every character fits in one.
    const char* from = s.Stored().data();
    bool wide = false;
    for (int i = 0; i < n && !wide; ++i) {
      char16_t c;
      std::memcpy(&c, from + 2 * i, 2);
      wide = StorageWidth(c) > 1;
    }
    if (!wide) {
      char bytes[kMaxText];
      for (int i = 0; i < n; ++i) {
        char16_t c;
        std::memcpy(&c, from + 2 * i, 2);
        bytes[i] = static_cast<char>(IsKeptByte(c) ? c - kByteEscape : c);
      }
      UseWidth(1, n);
      len_ = static_cast<int16_t>(n);
      if (n > 0) std::memcpy(inline_, bytes, static_cast<std::size_t>(n));
      return;
    }
    // A view that lies in this text's storage, which may move, has its
    // characters taken out first; any other is copied straight in.
    const auto bytes = 2 * static_cast<std::size_t>(n);
    char16_t units[kMaxText];
    if (Overlaps(from, bytes)) {
      std::memcpy(units, from, bytes);
      from = reinterpret_cast<const char*>(units);
    }
    UseWidth(2, n);
    std::memcpy(Bytes(), from, bytes);
    len_ = static_cast<int16_t>(n);
    return;
  }
  // s may be a view into this text: its characters are taken out first.
  Char chars[kMaxText];
  UseWidth(Unpack(s, n, chars), n);
  for (int i = 0; i < n; ++i) Store(i, chars[i]);
  len_ = static_cast<int16_t>(n);
}

void TextBase::AssignTwoByte(const char16_t* units, int n) {
  touched_ = 1;
  if (n > cap_) n = cap_;
  UseWidth(2, n);
  std::memcpy(Bytes(), units, 2 * static_cast<std::size_t>(n));
  len_ = static_cast<int16_t>(n);
}

void TextBase::ReplaceAll(Char from, Char to) {
  touched_ = 1;
  if (width_ == 1 && StorageWidth(from) == 1 && StorageWidth(to) == 1) {
    const auto byte = [](Char c) { return static_cast<char>(IsKeptByte(c) ? c - kByteEscape : c); };
    const char f = byte(from), t = byte(to);
    // Every byte stored back, changed or not: a loop without a branch, which
    // the compiler does many bytes at a time.
    // (The pointer and length as locals: a store through a char pointer
    // could otherwise change them.)
    char* const bytes = inline_;
    const int n = len_;
#if defined(TARNWICK_SSE2)
    if (n >= 16) {
      // Sixteen bytes at a time, the last block ending at the text's end (it
      // may go over bytes already done: done again, they stay as they are).
      const __m128i spreadFrom = _mm_set1_epi8(f), spreadTo = _mm_set1_epi8(t);
      const auto block = [&](int i) {
        auto* at = reinterpret_cast<__m128i*>(bytes + i);
        const __m128i v = _mm_loadu_si128(at);
        const __m128i same = _mm_cmpeq_epi8(v, spreadFrom);
        _mm_storeu_si128(at, _mm_or_si128(_mm_and_si128(same, spreadTo), _mm_andnot_si128(same, v)));
      };
      for (int i = 0; i + 16 <= n; i += 16) block(i);
      if ((n & 15) != 0) block(n - 16);
      return;
    }
#endif
    for (int i = 0; i < n; ++i) bytes[i] = bytes[i] == f ? t : bytes[i];
    return;
  }
  if (StorageWidth(from) > width_) return;  // no character of the text can be it
  if (width_ == 2 && StorageWidth(to) <= 2) {
    const auto f = static_cast<char16_t>(from), t = static_cast<char16_t>(to);
    char* const bytes = Bytes();
    const int n = len_;
    for (int i = 0; i < n; ++i) {
      char16_t c;
      std::memcpy(&c, bytes + 2 * i, 2);
      c = c == f ? t : c;
      std::memcpy(bytes + 2 * i, &c, 2);
    }
    return;
  }
  for (int p = 1; p <= len_; ++p)
    if (At(p) == from) Set(p, to);
}

void TextBase::Append(Char c) {
  if (len_ >= cap_) return;
  touched_ = 1;
  Widen(StorageWidth(c), len_ + 1);
  Store(len_, c);
  ++len_;
}

void TextBase::Insert(int pos, TextView s) {
  if (pos < 1) pos = 1;
  if (pos > len_ + 1) pos = len_ + 1;
  const int at = pos - 1;
  const int room = cap_ - at;          // characters that may stand from 'at' on
  if (room <= 0 || s.empty()) return;  // an empty view may carry a null pointer
  touched_ = 1;
  const int add = static_cast<int>(s.size()) < room ? static_cast<int>(s.size()) : room;
  // The tail that still fits after the inserted part.
  int tail = len_ - at;
  if (tail > room - add) tail = room - add;
  // s may point into this text: copy it aside before shifting.
  if (width_ == 1 && s.Width() == 1) {
    char buffer[kMaxText];
    std::memcpy(buffer, s.Narrow().data(), static_cast<std::size_t>(add));
    std::memmove(inline_ + at + add, inline_ + at, static_cast<std::size_t>(tail));
    std::memcpy(inline_ + at, buffer, static_cast<std::size_t>(add));
  } else {
    Char chars[kMaxText];
    Widen(Unpack(s, add, chars), at + add + tail);
    char* bytes = Bytes();
    const auto w = static_cast<std::size_t>(width_);
    std::memmove(bytes + (at + add) * w, bytes + at * w, static_cast<std::size_t>(tail) * w);
    for (int i = 0; i < add; ++i) Store(at + i, chars[i]);
  }
  len_ = static_cast<int16_t>(at + add + tail);
}

void TextBase::Erase(int pos, int count) {
  if (count <= 0 || pos > len_) return;
  if (pos < 1) {
    count -= 1 - pos;
    pos = 1;
    if (count <= 0) return;
  }
  const int at = pos - 1;
  if (count > len_ - at) count = len_ - at;
  touched_ = 1;
  char* bytes = Bytes();
  const auto w = static_cast<std::size_t>(width_);
  std::memmove(bytes + static_cast<std::size_t>(at) * w, bytes + static_cast<std::size_t>(at + count) * w,
               static_cast<std::size_t>(len_ - at - count) * w);
  len_ = static_cast<int16_t>(len_ - count);
}

TextView TextBase::Sub(int pos, int count) const {
  if (count <= 0 || pos > len_) return {};
  if (pos < 1) {
    count -= 1 - pos;
    pos = 1;
    if (count <= 0) return {};
  }
  if (count > len_ - pos + 1) count = len_ - pos + 1;
  return View().substr(static_cast<std::size_t>(pos - 1), static_cast<std::size_t>(count));
}

}  // namespace tarnwick
