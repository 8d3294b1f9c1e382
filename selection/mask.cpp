#include "selection/mask.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cwctype>

#include "state/prompts.h"
#include "text/simd.h"

namespace tarnwick {

// The class a mask character stands for. The scan looks every character up
// in a table of its class instead of testing the mask character each time.
enum MaskClass : unsigned char {
  kDigitClass,
  kUpperClass,
  kLowerClass,
  kAlnumClass,
  kAnyClass,
  kExactClass,
  kBadClass,
};

namespace {

constexpr std::string_view kPatternMismatch = "Pattern does not match mask";
constexpr std::string_view kBadMask = "Bad Mask";

// What a blotted position of the working copy holds.
constexpr Char kBlot = 0;

constexpr MaskClass ClassOf(Char maskChar) {
  switch (maskChar) {
    case 'N':
    case 'n': return kDigitClass;
    case 'A': return kUpperClass;
    case 'a': return kLowerClass;
    case 'X':
    case 'x': return kAlnumClass;
    case '?': return kAnyClass;
    case 'E':
    case 'e': return kExactClass;
    default: return kBadClass;
  }
}

struct ClassTables {
  bool fits[kAnyClass + 1][256];
};

// ASCII only: letters A-Z and a-z, digits 0-9.
constexpr ClassTables MakeClassTables() {
  ClassTables t{};
  for (int c = 0; c < 256; ++c) {
    const bool digit = c >= '0' && c <= '9';
    const bool upper = c >= 'A' && c <= 'Z';
    const bool lower = c >= 'a' && c <= 'z';
    t.fits[kDigitClass][c] = digit;
    t.fits[kUpperClass][c] = upper;
    t.fits[kLowerClass][c] = lower;
    t.fits[kAlnumClass][c] = digit || upper || lower;
    t.fits[kAnyClass][c] = true;
  }
  return t;
}

constexpr ClassTables kClassTables = MakeClassTables();

// ASCII by the table; beyond it, in a UTF-8 locale, the wide-character
// classes of the locale. A kept byte belongs to no class but "any".
[[gnu::always_inline]] inline bool Fits(MaskClass k, Char c, Charset charset) {
  if (c < 0x80) return kClassTables.fits[k][c];
  if (k == kAnyClass) return true;
  if (charset != Charset::kUtf8 || IsKeptByte(c)) return false;
  const auto w = static_cast<wint_t>(c);
  switch (k) {
    case kDigitClass: return std::iswdigit(w) != 0;
    case kUpperClass: return std::iswupper(w) != 0;
    case kLowerClass: return std::iswlower(w) != 0;
    case kAlnumClass: return std::iswalpha(w) != 0 || std::iswdigit(w) != 0;
    default: return false;
  }
}

// The classes of the characters up to U+FFFF beyond ASCII, as the C
// library gives them, asked once for each character and class: per entry a
// bit for each class that says it was asked, and one that holds the answer.
// After them an entry for each page of 256 characters (see PagesHaveMembers).
constexpr std::size_t kCachedChars = 0x10000;
constexpr int kCachedPages = kCachedChars / 256;
[[gnu::noinline]] uint8_t* MakeClassCache(EditorState& state) {
  state.maskClassCache.assign(kCachedChars + kCachedPages, 0);
  return state.maskClassCache.data();
}
inline uint8_t* ClassCache(EditorState& state) {
  if (state.charset != Charset::kUtf8) return nullptr;
  if (state.maskClassCache.empty()) return MakeClassCache(state);
  return state.maskClassCache.data();
}

// Fits, with the answers for the wider characters taken from the cache
// when there is one.
inline bool FitsCached(MaskClass k, Char c, Charset charset, uint8_t* cache) {
  if (c < 0x80 || k == kAnyClass || cache == nullptr || c >= kCachedChars || IsKeptByte(c)) return Fits(k, c, charset);
  uint8_t& entry = cache[c];
  const auto asked = static_cast<uint8_t>(0x10u << k);
  const auto fits = static_cast<uint8_t>(1u << k);
  if ((entry & asked) == 0) entry = static_cast<uint8_t>(entry | asked | (Fits(k, c, charset) ? fits : 0));
  return (entry & fits) != 0;
}

// Whether some character beyond ASCII of the pages from to to (below
// kCachedPages) fits class k, a class of characters: the page entries of
// the cache keep, per class, a bit that says the page was asked and one that
// holds the answer, so that a page's characters are asked once.
bool PagesHaveMembers(MaskClass k, int from, int to, Charset charset, uint8_t* cache) {
  const auto asked = static_cast<uint8_t>(1u << k);
  const auto has = static_cast<uint8_t>(0x10u << k);
  for (int page = from; page <= to; ++page) {
    uint8_t& entry = cache[kCachedChars + static_cast<std::size_t>(page)];
    if ((entry & asked) == 0) {
      bool any = false;
      for (Char c = std::max<Char>(static_cast<Char>(page) * 256, 0x80); c < static_cast<Char>(page + 1) * 256; ++c)
        any = FitsCached(k, c, charset, cache) || any;
      entry = static_cast<uint8_t>(entry | asked | (any ? has : 0));
    }
    if ((entry & has) != 0) return true;
  }
  return false;
}

}  // namespace

bool IsMaskChar(Char maskChar) { return ClassOf(maskChar) != kBadClass; }

bool FitsMaskClass(Char maskChar, Char c, Charset charset) {
  const MaskClass k = ClassOf(maskChar);
  if (k == kBadClass) return false;
  if (k == kExactClass) return true;  // the sample supplies the character
  return Fits(k, c, charset);
}

namespace {

// The scans below give the first match position (0 when there is none).
// With a set to fill they go on to every match; without one they stop at the
// first, which is the same position: the matches before it would be the
// same, and a mask with a bad character never gets as far as a match.

// How many characters a class fits, in order: an exact one fewest, then
// digits, letters of one case, letters, any. By MaskClass, up to kExactClass.
constexpr int kShare[] = {1, 2, 2, 3, 4, 0};

// The mask position whose class the fewest characters fit, among those
// before the first bad mask character: a start whose character there does
// not fit fails there or earlier, so it may be passed over without a
// comparison. -1 when the first mask character is a bad one.
int Pivot(const MaskClass* classes, int m) {
  int pivot = -1;
  for (int i = 0; i < m && classes[i] != kBadClass; ++i) {
    if (pivot < 0 || kShare[classes[i]] < kShare[classes[pivot]]) pivot = i;
  }
  return pivot;
}

// How the scan reads the characters of text and sample: as units of T, as
// wide as the wider of the two stores them. One-byte units (ASCII and kept
// bytes only) are the stored bytes, classified by the byte tables, which
// hold in every locale, and searched for with memchr; wider units are the
// characters' values, classified beyond ASCII by the locale's classes,
// asked once each (see FitsCached).
inline bool FitsUnit(MaskClass k, unsigned char c, Charset, uint8_t*) { return kClassTables.fits[k][c]; }
template <typename T>
inline bool FitsUnit(MaskClass k, T c, Charset charset, uint8_t* cache) {
  return FitsCached(k, c, charset, cache);
}

// The index of the first unit c in at[from, to); to when there is none.
inline int FindUnit(const unsigned char* at, int from, int to, unsigned char c) {
  if (from >= to) return to;
  const void* hit = std::memchr(at + from, c, static_cast<std::size_t>(to - from));
  return hit == nullptr ? to : static_cast<int>(static_cast<const unsigned char*>(hit) - at);
}
template <typename T>
inline int FindUnit(const T* at, int from, int to, T c) {
  if (from >= to) return to;
  return static_cast<int>(std::find(at + from, at + to, c) - at);
}

// The first start from start on (1-based, up to last) whose unit at offset
// j fits class k; last + 1 when there is none.
inline int SkipMisfits(const unsigned char* in, int start, int last, int j, MaskClass k, Charset, uint8_t*) {
  const bool* fits = kClassTables.fits[k];
  const unsigned char* p = in + (start - 1 + j);
  const unsigned char* const end = in + (last + j);
  while (p < end && !fits[*p]) ++p;
  return static_cast<int>(p - in) - j + 1;
}
template <typename T>
inline int SkipMisfits(const T* in, int start, int last, int j, MaskClass k, Charset charset, uint8_t* cache) {
  const T* p = in + (start - 1 + j);
  const T* const end = in + (last + j);
  while (p < end && !FitsCached(k, *p, charset, cache)) ++p;
  return static_cast<int>(p - in) - j + 1;
}

// The first t characters of text into copy, as units of T: as stored where
// the text stores them that wide, else one by one.
template <typename T>
inline void CopyUnits(TextView text, int t, T* copy) {
  if (static_cast<std::size_t>(text.Width()) == sizeof(T)) {
    // An empty view may hold a null pointer, which memcpy must not be given.
    if (t > 0) std::memcpy(copy, text.Stored().data(), static_cast<std::size_t>(t) * sizeof(T));
    return;
  }
  for (int i = 0; i < t; ++i) copy[i] = static_cast<T>(text[static_cast<std::size_t>(i)]);
}

// The text as the scan reads it where it writes no blots: one-byte units in
// place, wider ones through copy.
inline const unsigned char* ReadUnits(TextView text, int, unsigned char*) {
  return reinterpret_cast<const unsigned char*>(text.Narrow().data());
}
template <typename T>
inline const T* ReadUnits(TextView text, int t, T* copy) {
  CopyUnits(text, t, copy);
  return copy;
}

// The sample's characters as units of T, made from the sample the first
// time a scan reads it that wide: the stored bytes for one-byte units, the
// values for wider ones.
template <typename T>
const T* SamplesAs(MaskPlan& plan);
template <>
const unsigned char* SamplesAs(MaskPlan& plan) {
  if ((plan.made & 1) == 0) {
    for (int i = 0; i < plan.read; ++i)
      plan.narrow[i] = static_cast<unsigned char>(plan.sample.Narrow()[static_cast<std::size_t>(i)]);
    plan.made |= 1;
  }
  return plan.narrow;
}
template <>
const char16_t* SamplesAs(MaskPlan& plan) {
  if ((plan.made & 2) == 0) {
    for (int i = 0; i < plan.read; ++i) plan.pairs[i] = static_cast<char16_t>(plan.sample[static_cast<std::size_t>(i)]);
    plan.made |= 2;
  }
  return plan.pairs;
}
template <>
const Char* SamplesAs(MaskPlan& plan) {
  if ((plan.made & 4) == 0) {
    for (int i = 0; i < plan.read; ++i) plan.values[i] = plan.sample[static_cast<std::size_t>(i)];
    plan.made |= 4;
  }
  return plan.values;
}

// Whether the mask fits at 'at', the sample supplying the exact
// characters; the first misfit ends the comparison.
template <typename T>
[[gnu::always_inline]] inline bool FitsAt(EditorState& state, const MaskClass* classes, const T* samples, int m,
                                          const T* at, Charset charset, uint8_t* cache) {
  for (int i = 0; i < m; ++i) {
    const MaskClass k = classes[i];
    bool fits;
    if (k == kExactClass) {
      fits = at[i] == samples[i];
    } else if (k == kBadClass) {
      TerminatingError(state, kBadMask);
    } else {
      fits = FitsUnit(k, at[i], charset, cache);
    }
    if (!fits) return false;
  }
  return true;
}

// ---- Masks without an anchor on texts of up to 128 characters, by bits ----
//
// Bit p of a set of positions stands for the unit at p (0-based), for
// texts of up to kBitsText units.
constexpr int kBitsText = 128;
struct PositionBits {
  uint64_t low = 0, high = 0;
};

inline PositionBits operator&(PositionBits a, PositionBits b) { return {a.low & b.low, a.high & b.high}; }
inline PositionBits operator|(PositionBits a, PositionBits b) { return {a.low | b.low, a.high | b.high}; }
inline PositionBits operator~(PositionBits a) { return {~a.low, ~a.high}; }
inline bool None(PositionBits bits) { return (bits.low | bits.high) == 0; }
inline int Lowest(PositionBits bits) {
  return bits.low != 0 ? __builtin_ctzll(bits.low) : 64 + __builtin_ctzll(bits.high);
}
inline void Clear(PositionBits& bits, int p) { (p < 64 ? bits.low : bits.high) &= ~(uint64_t{1} << (p % 64)); }

// The set moved down by i positions: bit p of the result is bit p + i.
inline PositionBits ShiftDown(PositionBits bits, int i) {
  if (i >= 64) return {bits.high >> (i - 64), 0};
  if (i == 0) return bits;
  return {(bits.low >> i) | (bits.high << (64 - i)), bits.high >> i};
}
// The set moved up by i positions: bit p + i of the result is bit p.
inline PositionBits ShiftUp(PositionBits bits, int i) {
  if (i >= 64) return {0, bits.low << (i - 64)};
  if (i == 0) return bits;
  return {bits.low << i, (bits.high << i) | (bits.low >> (64 - i))};
}

// The positions of the t units at in (readable up to t rounded up to 16)
// whose unit fits: sixteen at a time where the vector form is given.
template <typename VectorFit>
PositionBits Collect(const unsigned char* in, int t, [[maybe_unused]] MaskClass k, [[maybe_unused]] unsigned char exact,
                     [[maybe_unused]] VectorFit fit) {
  uint64_t words[2] = {0, 0};
#if defined(TARNWICK_SSE2)
  for (int c = 0; c < t; c += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + c));
    const auto m = static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(fit(x))));
    words[c / 64] |= m << (c % 64);
  }
#else
  for (int p = 0; p < t; ++p) {
    const bool fits = k == kExactClass ? in[p] == exact : kClassTables.fits[k][in[p]];
    if (fits) words[p / 64] |= uint64_t{1} << (p % 64);
  }
#endif
  return {words[0], words[1]};
}

// The positions whose unit fits class k, or, for an exact one, is exact.
PositionBits FitBits(const unsigned char* in, int t, MaskClass k, unsigned char exact) {
#if defined(TARNWICK_SSE2)
  // Whether x - from, as an unsigned byte, is below count: its minimum with
  // count - 1 is itself.
  const auto within = [](__m128i x, int from, int count) {
    const __m128i d = _mm_sub_epi8(x, _mm_set1_epi8(static_cast<char>(from)));
    return _mm_cmpeq_epi8(_mm_min_epu8(d, _mm_set1_epi8(static_cast<char>(count - 1))), d);
  };
  switch (k) {
    case kDigitClass: return Collect(in, t, k, exact, [&](__m128i x) { return within(x, '0', 10); });
    case kUpperClass: return Collect(in, t, k, exact, [&](__m128i x) { return within(x, 'A', 26); });
    case kLowerClass: return Collect(in, t, k, exact, [&](__m128i x) { return within(x, 'a', 26); });
    case kAlnumClass:
      return Collect(in, t, k, exact, [&](__m128i x) {
        return _mm_or_si128(within(x, '0', 10), _mm_or_si128(within(x, 'A', 26), within(x, 'a', 26)));
      });
    case kAnyClass: return Collect(in, t, k, exact, [](__m128i) { return _mm_set1_epi8(-1); });
    default:
      return Collect(in, t, k, exact,
                     [&](__m128i x) { return _mm_cmpeq_epi8(x, _mm_set1_epi8(static_cast<char>(exact))); });
  }
#else
  return Collect(in, t, k, exact, 0);
#endif
}

// What a unit beyond ASCII of a wider text becomes when narrowed to a byte
// one by one. Any byte that fits no class of the byte tables would do (one
// of 128 or more, or 0), as the vector form gives: the scan compares the
// samples with the narrowed text only at ASCII units.
constexpr unsigned char kWideByte = 0x80;

// Where a narrowed text has units beyond ASCII: their positions, and the
// lowest and highest page of 256 characters they are in (low > high when
// there are none).
struct WideUnits {
  PositionBits at;
  int low = 1, high = 0;
};

// The first t units of a text as a scan of units of T reads them: its
// stored bytes where it stores them that wide, else a copy in copy.
template <typename T>
const char* UnitBytes(TextView text, int t, T* copy) {
  if (static_cast<std::size_t>(text.Width()) == sizeof(T)) return text.Stored().data();
  CopyUnits(text, t, copy);
  return reinterpret_cast<const char*>(copy);
}
template <typename T>
inline T UnitAt(const char* bytes, int q) {
  T u;
  std::memcpy(&u, bytes + static_cast<std::size_t>(q) * sizeof(T), sizeof(T));
  return u;
}

// The first t units at bytes (see UnitBytes) into in, one byte each, with
// zeros after them up to t rounded up to 16; and where the units beyond
// ASCII are, each narrowed to a byte that fits no class (none for one-byte
// units, which are the stored bytes as FitsUnit reads them).
inline WideUnits LoadNarrowed(const unsigned char*, const char* bytes, int t, unsigned char* in) {
#if defined(TARNWICK_SSE2)
  // Sixteen at a time, the last sixteen ending where the text ends (in has
  // room for sixteen bytes past t).
  if (t >= 16) {
    const auto move = [&](int c) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(in + c),
                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + c)));
    };
    int c = 0;
    for (; c + 16 <= t; c += 16) move(c);
    if (c < t) move(t - 16);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(in + t), _mm_setzero_si128());
    return {};
  }
#endif
  std::memcpy(in, bytes, static_cast<std::size_t>(t));
  std::memset(in + t, 0, static_cast<std::size_t>(-t & 15));
  return {};
}
#if defined(TARNWICK_SSE2)
// Sixteen two-byte units at a time: a lane is ASCII when it has no bit above
// the seventh; the lanes packed to bytes, saturated (a unit up to 0x7FFF
// beyond one byte becomes 255, one above it 0); the pages of
// the others kept as their lowest and highest. Nothing past the text is
// read: the last sixteen end where it ends (overlapping the sixteen before,
// which gives the same bytes and bits again), and a text of fewer is read
// from a copy. in has room for sixteen bytes past t.
inline WideUnits NarrowPairs(const char* bytes, int t, unsigned char* in) {
  const __m128i zero = _mm_setzero_si128(), noPage = _mm_set1_epi16(0xFF);
  __m128i low = noPage, high = zero;
  const auto ascii = [&](__m128i x) { return _mm_cmpeq_epi16(_mm_srli_epi16(x, 7), zero); };
  // An ASCII lane's page (0) counts as none for the lowest.
  const auto lowest = [&](__m128i page, __m128i a) { return _mm_or_si128(page, _mm_and_si128(a, noPage)); };
  // The bits of the units beyond ASCII of the sixteen at c.
  const auto sixteen = [&](int c, const char* at) {
    const __m128i x0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const __m128i x1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16));
    const __m128i a0 = ascii(x0), a1 = ascii(x1);
    const __m128i page0 = _mm_srli_epi16(x0, 8), page1 = _mm_srli_epi16(x1, 8);
    low = _mm_min_epi16(low, _mm_min_epi16(lowest(page0, a0), lowest(page1, a1)));
    high = _mm_max_epi16(high, _mm_max_epi16(page0, page1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(in + c), _mm_packus_epi16(x0, x1));
    return static_cast<uint64_t>(~_mm_movemask_epi8(_mm_packs_epi16(a0, a1)) & 0xFFFF);
  };
  PositionBits bits;
  if (t < 16) {
    alignas(16) char16_t few[16] = {};
    std::memcpy(few, bytes, static_cast<std::size_t>(t) * 2);
    bits.low = sixteen(0, reinterpret_cast<const char*>(few));
  } else {
    int c = 0;
    for (; c + 16 <= t && c < 64; c += 16) bits.low |= sixteen(c, bytes + 2 * c) << c;
    for (; c + 16 <= t; c += 16) bits.high |= sixteen(c, bytes + 2 * c) << (c - 64);
    if (c < t) bits = bits | ShiftUp({sixteen(t - 16, bytes + 2 * (t - 16)), 0}, t - 16);
  }
  _mm_storeu_si128(reinterpret_cast<__m128i*>(in + t), zero);
  const auto reduce = [](__m128i v, auto pick) {
    v = pick(v, _mm_srli_si128(v, 8));
    v = pick(v, _mm_srli_si128(v, 4));
    v = pick(v, _mm_srli_si128(v, 2));
    return _mm_cvtsi128_si32(v) & 0xFFFF;
  };
  WideUnits wide;
  wide.at = bits;
  wide.low = reduce(low, [](__m128i a, __m128i b) { return _mm_min_epi16(a, b); });
  wide.high = reduce(high, [](__m128i a, __m128i b) { return _mm_max_epi16(a, b); });
  if (None(wide.at)) wide = {};
  return wide;
}
#endif
template <typename T>
WideUnits LoadNarrowed(const T*, const char* bytes, int t, unsigned char* in) {
#if defined(TARNWICK_SSE2)
  if constexpr (sizeof(T) == 2) return NarrowPairs(bytes, t, in);
#endif
  WideUnits wide;
  wide.low = 0x7FFFFFFF;
  for (int p = 0; p < t; ++p) {
    const T u = UnitAt<T>(bytes, p);
    const bool ascii = u < 0x80;
    in[p] = ascii ? static_cast<unsigned char>(u) : kWideByte;
    if (ascii) continue;
    (p < 64 ? wide.at.low : wide.at.high) |= uint64_t{1} << (p % 64);
    const int page = static_cast<int>(u >> 8);
    wide.low = std::min(wide.low, page);
    wide.high = std::max(wide.high, page);
  }
  std::memset(in + t, 0, static_cast<std::size_t>(-t & 15));
  if (None(wide.at)) wide = {};
  return wide;
}

// The starts of a narrowed text, as FindByBits found them, with each unit
// beyond ASCII that a mask character was taken to fit there tested in full:
// asked of the locale's class (for the classes in vague) or compared with a
// sample beyond ASCII; the mask characters in the plan's order, so that the
// rarest class thins the starts first.
template <typename T>
PositionBits RefineWide(const MaskPlan& plan, uint8_t* cache, Charset charset, const T* samples, const char* units,
                        PositionBits wide, unsigned vague, PositionBits starts) {
  for (int n = 0; n < plan.tested && !None(starts); ++n) {
    const int i = plan.order[n];
    const MaskClass k = plan.classes[i];
    if (k == kExactClass ? samples[i] < 0x80 : (vague >> k & 1u) == 0) continue;  // the narrowed bits were exact
    PositionBits need = ShiftUp(starts, i) & wide;
    while (!None(need)) {
      const int q = Lowest(need);
      Clear(need, q);
      const T u = UnitAt<T>(units, q);
      const bool fits = k == kExactClass ? u == samples[i] : FitsCached(k, u, charset, cache);
      if (!fits) Clear(starts, q - i);
    }
  }
  return starts;
}

// The matches among the starts taken from the left, each passing over the
// starts it covers; gives the first (1-based), 0 when there is none.
int TakeFromLeft(PositionBits starts, int m, MatchPositions* found) {
  int first = 0;
  while (!None(starts)) {
    const int at = Lowest(starts);
    if (first == 0) first = at + 1;
    if (found == nullptr) break;
    found->set(static_cast<std::size_t>(at + 1));
    // The starts the match covers go: those below at + m.
    const int next = at + m;
    if (next >= 128) break;
    if (next >= 64) {
      starts.low = 0;
      starts.high &= ~uint64_t{0} << (next - 64);
    } else {
      starts.low &= ~uint64_t{0} << next;
    }
  }
  return first;
}

// The most pages a text's units beyond ASCII may span for their pages to be
// asked whether any of their characters fits a class.
constexpr int kAskedPages = 16;

// Where a text's units beyond ASCII may fit class k: in byte mode (no
// cache) nowhere, nor where none of their pages holds a member of the class
// in the locale; elsewhere at all of them, each to be asked (bit k of vague
// is set). The plan keeps the last answer, which the next text mostly asks
// again.
PositionBits WideFits(MaskPlan& plan, uint8_t* cache, Charset charset, MaskClass k, const WideUnits& wide,
                      unsigned& vague) {
  if (cache == nullptr || None(wide.at)) return {};
  if (wide.high < kCachedPages && wide.high - wide.low < kAskedPages) {
    MaskPlan::AskedPages& asked = plan.asked[k];
    if (asked.low != wide.low || asked.high != wide.high) {
      asked = {wide.low, wide.high, PagesHaveMembers(k, wide.low, wide.high, charset, cache)};
    }
    if (!asked.has) return {};
  }
  vague |= 1u << k;
  return wide.at;
}

// FindMatches for a text of at most kBitsText units and at least m, and a
// mask of good characters without an anchor (plan.byBits): the starts where
// every mask character fits, found for all starts at once a class at a time,
// then taken from the left. A wider text is narrowed to a byte a unit, a
// unit beyond ASCII taken at first to fit every class the locale may give
// it (WideFits) and every sample beyond ASCII; those that matter are then
// tested one by one (RefineWide). Checked, as all of FindMatches, against
// reference::FindMaskMatches.
template <typename T>
int FindByBits(EditorState& state, MaskPlan& plan, TextView text, int t, MatchPositions* found) {
  const int m = plan.m;
  const int last = t - m + 1;  // at least 1
  T copy[kBitsText];
  const char* const units = UnitBytes(text, t, copy);
  alignas(16) unsigned char in[kBitsText + 16];
  const WideUnits wide = LoadNarrowed(copy, units, t, in);
  const T* const samples = SamplesAs<T>(plan);
  // Every start from 0 to last - 1.
  PositionBits starts{last >= 64 ? ~uint64_t{0} : (uint64_t{1} << last) - 1, last >= 128 ? ~uint64_t{0}
                                                                             : last > 64
                                                                                 ? (uint64_t{1} << (last - 64)) - 1
                                                                                 : 0};
  PositionBits byClass[kExactClass];
  bool known[kExactClass] = {};
  unsigned vague = 0;
  uint8_t* const cache = sizeof(T) > 1 ? ClassCache(state) : nullptr;
  for (int n = 0; n < plan.tested; ++n) {
    const int i = plan.order[n];
    const MaskClass k = plan.classes[i];
    PositionBits fits;
    if (k == kExactClass) {
      if constexpr (sizeof(T) == 1) {
        fits = FitBits(in, t, k, samples[i]);
      } else if (samples[i] < 0x80) {
        fits = FitBits(in, t, k, static_cast<unsigned char>(samples[i])) & ~wide.at;
      } else {
        fits = wide.at;  // each to be compared (RefineWide)
      }
    } else {
      if (!known[k]) byClass[k] = FitBits(in, t, k, 0) | WideFits(plan, cache, state.charset, k, wide, vague);
      known[k] = true;
      fits = byClass[k];
    }
    starts = starts & ShiftDown(fits, i);
    if (None(starts)) return 0;
  }
  if constexpr (sizeof(T) > 1) {
    if (!None(wide.at)) starts = RefineWide(plan, cache, state.charset, samples, units, wide.at, vague, starts);
  }
  return TakeFromLeft(starts, m, found);
}

// The scan, with the characters of text and sample as units of T. Checked
// against reference::FindMaskMatches (selection/mask_reference.h).
template <typename T>
int FindMatches(EditorState& state, MaskPlan& plan, TextView text, MatchPositions* found) {
  // The working copy: failed start positions and matched characters are
  // blotted out so that the anchor search moves on. No allocation.
  T copy[kMaxText];
  const int t = text.size() < static_cast<std::size_t>(kMaxText) ? static_cast<int>(text.size()) : kMaxText;
  const int m = plan.m;
  // Where every mask character is '?' the first start fits.
  if (plan.anyOnly && found == nullptr) return t >= m ? 1 : 0;
  if (plan.byBits && m <= t && t <= kBitsText) return FindByBits<T>(state, plan, text, t, found);
  const MaskClass* const classes = plan.classes;
  const T* const samples = SamplesAs<T>(plan);
  const int e = plan.e;
  const int last = t - m + 1;
  const Charset charset = state.charset;
  uint8_t* const cache = sizeof(T) > 1 ? ClassCache(state) : nullptr;
  const auto fitsAt = [&](const T* at) { return FitsAt(state, classes, samples, m, at, charset, cache); };
  int start = 1;
  int first = 0;
  if (e == 0) {
    // Without an anchor the blots are never read: a comparison looks only at
    // columns that no failed start and no earlier match has reached. The text
    // is read as it is, and the starts where the pivot's character does not
    // fit are passed over without a comparison (every character fits "any").
    if (last < 1) return 0;
    const T* in = ReadUnits(text, t, copy);
    const int j = plan.pivot;
    while (start <= last) {
      if (j >= 0 && classes[j] == kExactClass) {
        start = FindUnit(in + j, start - 1, last, samples[j]) + 1;
      } else if (j >= 0 && classes[j] != kAnyClass) {
        start = SkipMisfits(in, start, last, j, classes[j], charset, cache);
      }
      if (start > last) break;
      if (!fitsAt(in + start - 1)) {
        ++start;
        continue;
      }
      if (first == 0) first = start;
      if (found == nullptr) break;
      found->set(static_cast<std::size_t>(start));
      start += m;
    }
    return first;
  }

  CopyUnits(text, t, copy);
  for (;;) {
    // No match can begin before the first place where the anchored
    // character could stand.
    const int q = FindUnit(copy, 0, t, samples[e - 1]) + 1;
    if (q > t) break;
    if (q - e + 1 > start) start = q - e + 1;
    if (start > last) break;

    const bool fits = fitsAt(copy + start - 1);
    copy[start - 1] = static_cast<T>(kBlot);
    if (!fits) {
      ++start;
      continue;
    }
    if (first == 0) first = start;
    if (found == nullptr) break;
    found->set(static_cast<std::size_t>(start));
    std::fill(copy + start - 1, copy + start - 1 + m, static_cast<T>(kBlot));  // a match is never reused
    start += m;
  }
  return first;
}

// For the bits method: the mask positions that are not '?', the rarest
// class first (any order gives the same starts; this one leaves fewest
// soonest).
void OrderForBits(MaskPlan& plan) {
  const MaskClass* const classes = plan.classes;
  plan.byBits =
      plan.e == 0 && plan.m <= kBitsText && std::find(classes, classes + plan.m, kBadClass) == classes + plan.m;
  plan.tested = 0;
  if (!plan.byBits) return;
  for (int share = 0; share < kShare[kAnyClass]; ++share) {
    for (int i = 0; i < plan.m; ++i) {
      if (kShare[classes[i]] == share) plan.order[plan.tested++] = static_cast<unsigned char>(i);
    }
  }
}

// The mask's classes, its first E, its pivot and its order for the bits
// method, read once.
void MakePlan(TextView mask, TextView sample, MaskPlan& plan) {
  plan.sample = sample;
  plan.m = static_cast<int>(mask.size());
  plan.read = std::min(plan.m, kMaxText);
  plan.e = 0;
  plan.made = 0;
  for (MaskPlan::AskedPages& asked : plan.asked) asked = {};
  MaskClass* const classes = plan.classes;
  for (int i = 0; i < plan.read; ++i) {
    const Char maskChar = mask[static_cast<std::size_t>(i)];
    classes[i] = ClassOf(maskChar);
    if (plan.e == 0 && maskChar == 'E') plan.e = i + 1;
  }
  plan.pivot = Pivot(classes, plan.read);
  plan.anyOnly =
      plan.read == plan.m && std::all_of(classes, classes + plan.read, [](MaskClass k) { return k == kAnyClass; });
  OrderForBits(plan);
}

void CheckMask(EditorState& state, TextView mask, TextView sample) {
  if (sample.size() != mask.size()) TerminatingError(state, kPatternMismatch);
  // An empty mask would match everywhere without moving on.
  if (mask.empty()) TerminatingError(state, kBadMask);
}

// Units as wide as the wider of the two stores its characters.
int ScanWithPlan(EditorState& state, MaskPlan& plan, TextView text, MatchPositions* found) {
  const int width = std::max(text.Width(), plan.sample.Width());
  if (width == 1) return FindMatches<unsigned char>(state, plan, text, found);
  if (width == 2) return FindMatches<char16_t>(state, plan, text, found);
  return FindMatches<Char>(state, plan, text, found);
}

int ScanForMatches(EditorState& state, TextView mask, TextView sample, TextView text, MatchPositions* found) {
  CheckMask(state, mask, sample);
  MaskPlan plan;
  MakePlan(mask, sample, plan);
  return ScanWithPlan(state, plan, text, found);
}

}  // namespace

bool FindMaskMatches(EditorState& state, TextView mask, TextView sample, TextView text, MatchPositions& found) {
  return ScanForMatches(state, mask, sample, text, &found) != 0;
}

int FirstMaskMatch(EditorState& state, TextView sample, TextView mask, TextView text) {
  return ScanForMatches(state, mask, sample, text, nullptr);
}

FirstMaskMatches::FirstMaskMatches(EditorState& state, TextView sample, TextView mask)
    : state_(state), sample_(sample), mask_(mask) {
  MakePlan(mask, sample, plan_);
}

int FirstMaskMatches::In(TextView text) {
  if (!checked_) {
    CheckMask(state_, mask_, sample_);
    checked_ = true;
  }
  // Where every mask character is '?' the first start fits, as the scan finds: without its call.
  if (plan_.anyOnly) return std::min(static_cast<int>(text.size()), kMaxText) >= plan_.m ? 1 : 0;
  return ScanWithPlan(state_, plan_, text, nullptr);
}

}  // namespace tarnwick
