#include "operations/scramble.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "selection/listing.h"
#include "selection/ranges.h"
#include "text/simd.h"

namespace tarnwick {

namespace {

static_assert(kScramblePeriod > 1 && kScramblePeriod < 94);

constexpr int kLowestShifted = 33;    // '!'
constexpr int kHighestShifted = 126;  // '~'
constexpr int kCycle = kHighestShifted - kLowestShifted + 1;

// The visible characters of the first positions of a text move along the
// cycle '!'..'~' by the position modulo the period: odd positions up, even
// positions down (or the other way round when reversing). Moving k places
// down is moving kCycle - k places up, so each position has one step up the
// cycle, from a table.
using Steps = std::array<uint8_t, kMaxText + 1>;  // by 1-based position

constexpr Steps MakeSteps(bool reverse) {
  Steps steps{};
  for (int i = 1; i <= kMaxText; ++i) {
    const int k = i % kScramblePeriod;
    const bool up = (i % 2 == 1) != reverse;
    steps[static_cast<std::size_t>(i)] = static_cast<uint8_t>(k == 0 || up ? k : kCycle - k);
  }
  return steps;
}

constexpr Steps kScrambleSteps = MakeSteps(false);
constexpr Steps kUnscrambleSteps = MakeSteps(true);

// Steps m characters of unit bytes each, stored from bytes, without
// branches (see StepBytes). A character outside the cycle (a blank, a
// control, any other character or a kept byte) stays; every moved one stays
// printable ASCII, so no storage width changes.
template <typename Unit>
void StepUnits(char* bytes, int m, const Steps& steps) {
  // Worked on as an array of their own, which the compiler steps many at once.
  Unit units[kMaxText];
  const std::size_t size = static_cast<std::size_t>(m) * sizeof(Unit);
  std::memcpy(units, bytes, size);
  for (int i = 0; i < m; ++i) {
    const Unit c = units[i];
    const Unit u = static_cast<Unit>(c - kLowestShifted);
    auto v = static_cast<Unit>(u + steps[static_cast<std::size_t>(i) + 1]);
    v = static_cast<Unit>(v >= kCycle ? v - kCycle : v);
    units[i] = u < kCycle ? static_cast<Unit>(v + kLowestShifted) : c;
  }
  std::memcpy(bytes, units, size);
}

// One byte a character: written without branches, so that the compiler
// steps many bytes at once.
void StepBytes(unsigned char* bytes, int m, const Steps& steps) {
  for (int i = 0; i < m; ++i) {
    const unsigned char c = bytes[i];
    const auto u = static_cast<unsigned char>(c - kLowestShifted);
    auto v = static_cast<unsigned char>(u + steps[static_cast<std::size_t>(i) + 1]);
    v = static_cast<unsigned char>(v >= kCycle ? v - kCycle : v);
    bytes[i] = u < kCycle ? static_cast<unsigned char>(v + kLowestShifted) : c;
  }
}

#if defined(TARNWICK_SSE2)
// The same rule sixteen characters at a time, on their places on the
// cycle, u = c - '!': a character moves when u is below the cycle, to u
// plus its step, which is below twice the cycle, so taking the cycle off
// where that is smaller (unsigned, it wraps above where it would go below
// nought) brings it back. What is added to each character is worked out in
// bytes; two-byte characters are first packed to bytes with saturation (as
// signed units: those from 0x8000 on become 0, those from 256 to 0x7FFF
// become 255), so every one beyond '~' stays out of the cycle and gains
// nothing, and the gain, a signed byte, is widened back. The last block is
// made from the characters as they were, before the blocks that overlap it
// are written, and written last: a text of any length from one block on is
// stepped without a character-by-character end.

// What the sixteen characters packed to the bytes p gain.
inline __m128i StepGains(__m128i p, __m128i step) {
  const __m128i u = _mm_sub_epi8(p, _mm_set1_epi8(kLowestShifted));
  const __m128i moves = _mm_cmpeq_epi8(_mm_subs_epu8(u, _mm_set1_epi8(kCycle - 1)), _mm_setzero_si128());
  const __m128i v = _mm_add_epi8(u, step);
  const __m128i w = _mm_min_epu8(v, _mm_sub_epi8(v, _mm_set1_epi8(kCycle)));
  return _mm_and_si128(_mm_sub_epi8(w, u), moves);
}

inline __m128i Load(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
inline void Store(void* p, __m128i v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }

inline __m128i StepByteBlock(const char* at, const uint8_t* step) {
  const __m128i c = Load(at);
  return _mm_add_epi8(c, StepGains(c, Load(step)));
}

// Sixteen two-byte characters: the gains, signed bytes, widened to 16 bits.
struct PairBlock {
  __m128i low, high;
};
inline PairBlock StepPairBlock(const char* at, const uint8_t* step) {
  const __m128i c0 = Load(at), c1 = Load(at + 16);
  const __m128i gains = StepGains(_mm_packus_epi16(c0, c1), Load(step));
  return {_mm_add_epi16(c0, _mm_srai_epi16(_mm_unpacklo_epi8(gains, gains), 8)),
          _mm_add_epi16(c1, _mm_srai_epi16(_mm_unpackhi_epi8(gains, gains), 8))};
}
inline void Store(char* at, PairBlock b) {
  Store(at, b.low);
  Store(at + 16, b.high);
}

// m at least 16 characters of unit bytes each; the steps reach index m, so
// every load of them stays inside.
void StepByteBlocks(char* bytes, int m, const Steps& steps) {
  const uint8_t* step = steps.data() + 1;
  const int lastAt = m - 16;
  const __m128i last = StepByteBlock(bytes + lastAt, step + lastAt);
  for (int i = 0; i < lastAt; i += 16) Store(bytes + i, StepByteBlock(bytes + i, step + i));
  Store(bytes + lastAt, last);
}

void StepPairBlocks(char* bytes, int m, const Steps& steps) {
  const uint8_t* step = steps.data() + 1;
  const int lastAt = m - 16;
  const PairBlock last = StepPairBlock(bytes + 2 * lastAt, step + lastAt);
  for (int i = 0; i < lastAt; i += 16) Store(bytes + 2 * i, StepPairBlock(bytes + 2 * i, step + i));
  Store(bytes + 2 * lastAt, last);
}
#endif

void Shift(TextBase& text, int length, bool reverse) {
  const int m = (length <= 0 || length > text.Length()) ? text.Length() : length;
  if (m == 0) return;
  const Steps& steps = reverse ? kUnscrambleSteps : kScrambleSteps;
  char* bytes = text.StoredForChange();
#if defined(TARNWICK_SSE2)
  if (text.Width() == 1 && m >= 16) return StepByteBlocks(bytes, m, steps);
  if (text.Width() == 2 && m >= 16) return StepPairBlocks(bytes, m, steps);
#endif
  if (text.Width() == 1) {
    StepBytes(reinterpret_cast<unsigned char*>(bytes), m, steps);
  } else if (text.Width() == 2) {
    StepUnits<char16_t>(bytes, m, steps);
  } else {
    StepUnits<char32_t>(bytes, m, steps);
  }
}

}  // namespace

void Scramble(TextBase& text, int length) { Shift(text, length, false); }
void Unscramble(TextBase& text, int length) { Shift(text, length, true); }

bool ScrambleLines(EditorState& state, const CommandRow& row) {
  CommandRecord& command = state.command;
  const LineSpan span = ResolveRange(state, row);
  const int first = std::max(span.first, 1);
  const int last = std::min(span.last, state.LineCount());
  for (int i = first; i <= last; ++i) {
    if (!MatchesText(state, i)) continue;
    MarkWithContext(state, i);
    LineRecord& line = state.lines.Line(i);
    if (row.decodes)
      Unscramble(line.text, command.number3);
    else
      Scramble(line.text, command.number3);
    command.modified = true;
  }
  ListMarkedLines(state);
  return true;
}

}  // namespace tarnwick
