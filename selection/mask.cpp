#include "selection/mask.h"

#include <cstring>
#include <cwctype>

#include "state/prompts.h"

namespace tarnwick {

namespace {

constexpr std::string_view kPatternMismatch = "Pattern does not match mask";
constexpr std::string_view kBadMask = "Bad Mask";

// What a blotted position of the working copy holds.
constexpr Char kBlot = 0;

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

constexpr MaskClass ClassOf(Char maskChar) {
  switch (maskChar) {
    case 'N':
    case 'n':
      return kDigitClass;
    case 'A':
      return kUpperClass;
    case 'a':
      return kLowerClass;
    case 'X':
    case 'x':
      return kAlnumClass;
    case '?':
      return kAnyClass;
    case 'E':
    case 'e':
      return kExactClass;
    default:
      return kBadClass;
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
    case kDigitClass:
      return std::iswdigit(w) != 0;
    case kUpperClass:
      return std::iswupper(w) != 0;
    case kLowerClass:
      return std::iswlower(w) != 0;
    case kAlnumClass:
      return std::iswalpha(w) != 0 || std::iswdigit(w) != 0;
    default:
      return false;
  }
}

// The classes of the characters up to U+FFFF beyond ASCII, as the C
// library gives them, asked once for each character and class: per entry a
// bit for each class that says it was asked, and one that holds the answer.
constexpr std::size_t kCachedChars = 0x10000;
uint8_t* ClassCache(EditorState& state) {
  if (state.charset != Charset::kUtf8) return nullptr;
  if (state.maskClassCache.empty()) state.maskClassCache.assign(kCachedChars, 0);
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

// The mask position whose class the fewest characters fit (an exact one
// first, then digits, letters of one case, letters, any), among those before
// the first bad mask character: a start whose character there does not fit
// fails there or earlier, so it may be passed over without a comparison.
// -1 when the first mask character is a bad one.
int Pivot(const MaskClass* classes, int m) {
  constexpr int kShare[] = {1, 2, 2, 3, 4, 0};  // by MaskClass, up to kExactClass
  int pivot = -1;
  for (int i = 0; i < m && classes[i] != kBadClass; ++i) {
    if (pivot < 0 || kShare[classes[i]] < kShare[classes[pivot]]) pivot = i;
  }
  return pivot;
}

// One byte per character in text and sample: the copy is of bytes and the
// anchor is found with memchr.
int FindNarrowMatches(EditorState& state, TextView mask, std::string_view sample, std::string_view text,
                      MatchPositions* found) {

  // The working copy: failed start positions and matched characters are
  // blotted out so that the anchor search moves on. No allocation.
  char copy[kMaxText];
  const int t = text.size() < static_cast<std::size_t>(kMaxText) ? static_cast<int>(text.size()) : kMaxText;

  const int m = static_cast<int>(mask.size());
  // Only a mask that fits in the copy is ever compared.
  MaskClass classes[kMaxText];
  for (int i = 0; i < m && i < kMaxText; ++i) {
    classes[i] = ClassOf(mask[static_cast<std::size_t>(i)]);
  }
  const std::size_t anchorIndex = mask.find('E');
  const int e = anchorIndex == TextView::npos ? 0 : static_cast<int>(anchorIndex) + 1;
  const int last = t - m + 1;
  int start = 1;
  int first = 0;
  // Whether the mask fits at 'at'; the first misfit ends the comparison.
  const auto fitsAt = [&](const unsigned char* at, int from) {
    for (int i = from; i < m; ++i) {
      const MaskClass k = classes[i];
      bool fits;
      if (k == kExactClass) {
        fits = at[i] == static_cast<unsigned char>(sample[static_cast<std::size_t>(i)]);
      } else if (k == kBadClass) {
        TerminatingError(state, kBadMask);
      } else {
        fits = kClassTables.fits[k][at[i]];
      }
      if (!fits) return false;
    }
    return true;
  };

  if (e == 0) {
    // Without an anchor the blots are never read: a comparison looks only at
    // columns that no failed start and no earlier match has reached. The text
    // is read as it is, and the starts where the pivot's character does not
    // fit are passed over without a comparison.
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    const int j = Pivot(classes, m);
    while (start <= last) {
      if (j >= 0 && classes[j] == kExactClass) {
        const void* hit = std::memchr(in + start - 1 + j, sample[static_cast<std::size_t>(j)],
                                      static_cast<std::size_t>(last - start + 1));
        start = hit == nullptr ? last + 1 : static_cast<int>(static_cast<const unsigned char*>(hit) - in) + 1 - j;
      } else if (j >= 0) {
        const bool* fits = kClassTables.fits[classes[j]];
        while (start <= last && !fits[in[start - 1 + j]]) ++start;
      }
      if (start > last) break;
      if (!fitsAt(in + start - 1, 0)) {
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

  if (t > 0) std::memcpy(copy, text.data(), static_cast<std::size_t>(t));  // an empty view may hold null
  for (;;) {
    if (e > 0) {
      // No match can begin before the first place where the anchored
      // character could stand.
      const void* hit = std::memchr(copy, sample[static_cast<std::size_t>(e - 1)], static_cast<std::size_t>(t));
      if (hit == nullptr) break;
      const int q = static_cast<int>(static_cast<const char*>(hit) - copy) + 1;
      if (q - e + 1 > start) start = q - e + 1;
    }
    if (start > last) break;

    const bool fits = fitsAt(reinterpret_cast<const unsigned char*>(copy) + start - 1, 0);
    copy[start - 1] = '\0';

    if (!fits) {
      ++start;
      continue;
    }
    if (first == 0) first = start;
    if (found == nullptr) break;
    found->set(static_cast<std::size_t>(start));
    std::memset(copy + start - 1, '\0', static_cast<std::size_t>(m));  // a match is never reused
    start += m;
  }
  return first;
}

int FindWideMatches(EditorState& state, TextView mask, TextView sample, TextView text, MatchPositions* found) {

  // The working copy: failed start positions and matched characters are
  // blotted out so that the anchor search moves on. No allocation.
  Char copy[kMaxText];
  const int t = text.size() < static_cast<std::size_t>(kMaxText) ? static_cast<int>(text.size()) : kMaxText;
  const char* stored = text.Stored().data();
  if (text.Width() == 2) {
    for (int i = 0; i < t; ++i) {
      char16_t c;
      std::memcpy(&c, stored + 2 * i, 2);
      copy[i] = c;
    }
  } else {
    for (int i = 0; i < t; ++i) copy[i] = text[static_cast<std::size_t>(i)];
  }

  const int m = static_cast<int>(mask.size());
  // Only a mask that fits in the copy is ever compared.
  MaskClass classes[kMaxText];
  Char samples[kMaxText];
  for (int i = 0; i < m && i < kMaxText; ++i) {
    classes[i] = ClassOf(mask[static_cast<std::size_t>(i)]);
    samples[i] = sample[static_cast<std::size_t>(i)];
  }
  const std::size_t anchorIndex = mask.find('E');
  const int e = anchorIndex == TextView::npos ? 0 : static_cast<int>(anchorIndex) + 1;
  const int last = t - m + 1;
  const Charset charset = state.charset;
  uint8_t* const cache = ClassCache(state);
  int start = 1;
  int first = 0;
  // Whether the mask fits at 'at'; the first misfit ends the comparison.
  const auto fitsAt = [&](const Char* at, int from) {
    for (int i = from; i < m; ++i) {
      const MaskClass k = classes[i];
      bool fits;
      if (k == kExactClass) {
        fits = at[i] == samples[i];
      } else if (k == kBadClass) {
        TerminatingError(state, kBadMask);
      } else {
        fits = FitsCached(k, at[i], charset, cache);
      }
      if (!fits) return false;
    }
    return true;
  };

  if (e == 0) {
    // Without an anchor the blots are never read (as for one-byte texts):
    // the starts where the pivot's character does not fit are passed over.
    const int j = Pivot(classes, m);
    while (start <= last) {
      if (j >= 0 && classes[j] == kExactClass) {
        while (start <= last && copy[start - 1 + j] != samples[j]) ++start;
      } else if (j >= 0) {
        const MaskClass k = classes[j];
        while (start <= last && !FitsCached(k, copy[start - 1 + j], charset, cache)) ++start;
      }
      if (start > last) break;
      if (!fitsAt(copy + start - 1, 0)) {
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

  for (;;) {
    if (e > 0) {
      // No match can begin before the first place where the anchored
      // character could stand.
      const Char anchored = samples[e - 1];
      int q = 0;
      for (int i = 0; i < t; ++i) {
        if (copy[i] == anchored) {
          q = i + 1;
          break;
        }
      }
      if (q == 0) break;
      if (q - e + 1 > start) start = q - e + 1;
    }
    if (start > last) break;

    const bool fits = fitsAt(copy + start - 1, 0);
    copy[start - 1] = kBlot;

    if (!fits) {
      ++start;
      continue;
    }
    if (first == 0) first = start;
    if (found == nullptr) break;
    found->set(static_cast<std::size_t>(start));
    for (int i = 0; i < m; ++i) copy[start - 1 + i] = kBlot;  // a match is never reused
    start += m;
  }
  return first;
}

int FindMatches(EditorState& state, TextView mask, TextView sample, TextView text, MatchPositions* found) {
  if (sample.size() != mask.size()) TerminatingError(state, kPatternMismatch);
  // An empty mask would match everywhere without moving on.
  if (mask.empty()) TerminatingError(state, kBadMask);
  // Only ASCII and kept bytes: the byte tables classify them in every locale.
  if (text.Width() == 1 && sample.Width() == 1) return FindNarrowMatches(state, mask, sample.Narrow(), text.Narrow(), found);
  return FindWideMatches(state, mask, sample, text, found);
}

}  // namespace

bool FindMaskMatches(EditorState& state, TextView mask, TextView sample,
                     TextView text, MatchPositions& found) {
  return FindMatches(state, mask, sample, text, &found) != 0;
}

int FirstMaskMatch(EditorState& state, TextView sample, TextView mask,
                   TextView text) {
  return FindMatches(state, mask, sample, text, nullptr);
}

}  // namespace tarnwick
