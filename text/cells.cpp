#include "text/cells.h"

#include <cstring>
#include <cwchar>

#include "text/simd.h"

namespace tarnwick {

int CharWidth(Char c, Charset charset) {
  if (c < 0x80 || charset != Charset::kUtf8 || IsKeptByte(c)) return 1;
  // The locale's width; none known (an unassigned or control character): 1.
  const int width = ::wcwidth(static_cast<wchar_t>(c));
  return width < 0 ? 1 : width;
}

namespace {

// Characters up to U+052F that take one cell whatever the C library's
// tables: ASCII but the tab (unless a tab is shown as a sign), the C1
// controls (no width known: one cell), Latin, IPA and the spacing modifiers
// up to U+02FF but the soft hyphen (U+00AD, of no width in some C
// libraries), Greek, and Cyrillic but its combining marks U+0483 to U+0489.
// The combining accents U+0300 to U+036F lie between and take none.
inline bool OneCell(char16_t c, bool tabIsOne) {
  if (c < 0x300) return (c != '\t' || tabIsOne) && c != 0xAD;
  return static_cast<char16_t>(c - 0x370) < 0x113 || static_cast<char16_t>(c - 0x48A) < 0xA6;
}

// CellsTaken of characters stored two bytes each: eight at a time while all
// of them take one cell, else one by one.
int CellsOfPairs(const char* stored, std::size_t n, int at, Charset charset, TabCells tabs) {
  const bool tabIsOne = tabs == TabCells::kOne;
  std::size_t i = 0;
  const auto one = [&](std::size_t k) {
    char16_t c;
    std::memcpy(&c, stored + 2 * k, 2);
    at += OneCell(c, tabIsOne) ? 1 : CellsAt(c, at, charset, tabs);
  };
#if defined(TARNWICK_SSE2)
  // Compared as unsigned: each side moved down by 0x8000 for the signed compare.
  const __m128i bias = _mm_set1_epi16(static_cast<short>(0x8000));
  const auto below = [&](__m128i v, int from, int count) {
    const __m128i moved = _mm_xor_si128(_mm_sub_epi16(v, _mm_set1_epi16(static_cast<short>(from))), bias);
    return _mm_cmplt_epi16(moved, _mm_set1_epi16(static_cast<short>(count ^ 0x8000)));
  };
  const __m128i tab = _mm_set1_epi16(tabIsOne ? static_cast<short>(0xAD) : '\t');
  const __m128i softHyphen = _mm_set1_epi16(0xAD);
  // Bit 2k and 2k + 1 for character k of the eight from stored + 2 * from.
  const auto oneCellMarks = [&](std::size_t from) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(stored + 2 * from));
    const __m128i in = _mm_or_si128(_mm_or_si128(below(v, 0, 0x300), below(v, 0x370, 0x113)), below(v, 0x48A, 0xA6));
    const __m128i out = _mm_or_si128(_mm_cmpeq_epi16(v, tab), _mm_cmpeq_epi16(v, softHyphen));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_andnot_si128(out, in)));
  };
  for (; i + 8 <= n; i += 8) {
    if (oneCellMarks(i) == 0xFFFF) {
      at += 8;
      continue;
    }
    for (std::size_t k = i; k < i + 8; ++k) one(k);
  }
  // The last few: the eight that end the line, of which those before i were counted.
  if (i < n && n >= 8 && (oneCellMarks(n - 8) | ((1u << (2 * (8 - (n - i)))) - 1)) == 0xFFFF) {
    return at + static_cast<int>(n - i);
  }
#endif
  for (; i < n; ++i) one(i);
  return at;
}

}  // namespace

int CellsTaken(TextView s, int at, Charset charset, TabCells tabs) {
  const int start = at;
  if (s.Width() == 1) {
    // ASCII and kept bytes: one cell each, but for the tabs.
    const std::string_view bytes = s.Narrow();
    if (tabs == TabCells::kOne || std::memchr(bytes.data(), '\t', bytes.size()) == nullptr) {
      return static_cast<int>(bytes.size());
    }
    for (const char b : bytes) at += b == '\t' ? kTabStop - at % kTabStop : 1;
    return at - start;
  }
  // Accented Latin, Greek and Cyrillic, the common wider lines: most of
  // their characters known to take one cell without asking the C library.
  if (s.Width() == 2) return CellsOfPairs(s.Stored().data(), s.size(), at, charset, tabs) - start;
  for (std::size_t i = 0; i < s.size(); ++i) at += CellsAt(s[i], at, charset, tabs);
  return at - start;
}

int LayOutCells(TextView s, int at, Charset charset, CellSpan* spans, int stop, std::size_t* laidOut) {
  bool any = false;         // a character of some width laid out before
  std::size_t leading = 0;  // characters of no width before the first of some width
  std::size_t i = 0;
  for (; i < s.size(); ++i) {
    const int width = CellsAt(s[i], at, charset);
    if (width == 0) {
      if (any) {
        spans[i] = spans[i - 1];
      } else {
        ++leading;
      }
      continue;
    }
    // Past the stop: the character before, with its accents, was the last.
    if (any && at > stop) break;
    spans[i] = {at, at + width - 1};
    for (; leading > 0; --leading) spans[i - leading] = {at, at};
    any = true;
    at += width;
  }
  // Only characters of no width: they stand where the next one would.
  for (; leading > 0; --leading) spans[i - leading] = {at, at};
  if (laidOut != nullptr) *laidOut = i;
  return at;
}

void FitCells(TextBase& s, int at, int cells, Charset charset) {
  int used = 0;
  int keep = 0;
  for (; keep < s.Length(); ++keep) {
    const int width = CellsAt(s.At(keep + 1), at + used, charset);
    if (used + width > cells) break;
    used += width;
  }
  s.Truncate(keep);
  for (; used < cells && !s.Full(); ++used) s.Append(' ');
}

ListedCells::ListedCells(TextView text, int windowColumn, Charset charset, int throughCell)
    : window_(windowColumn < 1 ? 1 : windowColumn) {
  const TextView shown = text.substr(static_cast<std::size_t>(window_ - 1), static_cast<std::size_t>(kMaxText));
  constexpr int kToRelative = kListedTextCell - 1;
  const int stop = throughCell >= kNoStop - kToRelative ? kNoStop : throughCell + kToRelative;
  std::size_t laidOut = 0;
  cells_ = LayOutCells(shown, kListedTextCell, charset, spans_, stop, &laidOut) - kListedTextCell;
  shown_ = static_cast<int>(laidOut);
  for (int i = 0; i < shown_; ++i) {
    spans_[i].first -= kToRelative;
    spans_[i].last -= kToRelative;
  }
}

CellSpan ListedCells::SpanOf(int column) const {
  const int i = column - window_;
  if (i >= 0 && i < shown_) return spans_[i];
  // One cell a column: left of the window, and beyond the line's end.
  const int cell = i < 0 ? i + 1 : cells_ + (i - shown_) + 1;
  return {cell, cell};
}

int ListedCells::ColumnIn(int cell, bool first) const {
  if (cell < 1) return window_ - 1 + cell;
  if (cell > cells_) return window_ + shown_ - 1 + (cell - cells_);
  // The spans tile the cells in order; characters of no width share the
  // cells of the one before.
  if (first) {
    int i = 0;
    while (spans_[i].last < cell) ++i;
    return window_ + i;
  }
  int i = shown_ - 1;
  while (spans_[i].first > cell) --i;
  return window_ + i;
}

ColumnSpan ListedCells::ColumnsUnder(int first, int last) const {
  const int from = ColumnIn(first, true);
  if (last < first) return {from, 0};
  return {from, ColumnIn(last, false) - from + 1};
}

}  // namespace tarnwick
