#include "text/cells.h"

#include <cstring>
#include <cwchar>

namespace tarnwick {

int CharWidth(Char c, Charset charset) {
  if (c < 0x80 || charset != Charset::kUtf8 || IsKeptByte(c)) return 1;
  // The locale's width; none known (an unassigned or control character): 1.
  const int width = ::wcwidth(static_cast<wchar_t>(c));
  return width < 0 ? 1 : width;
}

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
  for (std::size_t i = 0; i < s.size(); ++i) at += CellsAt(s[i], at, charset, tabs);
  return at - start;
}

int LayOutCells(TextView s, int at, Charset charset, CellSpan* spans, int stop, std::size_t* laidOut) {
  bool any = false;  // a character of some width laid out before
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
