// Screen cells: how a terminal lays out the characters of a line, so that a
// listing ends under its ruler and a text typed under a listed line lands on
// the characters it was typed under.
//
// In a UTF-8 locale a character takes the cells wcwidth gives it: 2 for a
// wide (CJK) character or an emoji, 0 for a combining mark, which stands in
// the cells of the character before it; a character whose width the locale
// does not know takes 1. ASCII and kept bytes take 1, and so does every byte
// in any other locale. A tab runs to the terminal's next tab stop, every 8
// cells from the start of the screen line, unless it is shown as a sign of
// one cell (LH).
//
// Screen cells count from 0 at the left edge of the screen line. A listed
// line's text begins at cell kListedTextCell, after the line number and a
// blank; a typed line's first character stands at cell 1, after the prompt
// ">". Relative cells count from 1 at the first text cell of a listing, as
// relative columns do: relative cell r is screen cell r + kListedTextCell - 1,
// so a character typed at position p of a line of one-cell characters stands
// in relative cell p - 5.
#pragma once

#include "text/text.h"

namespace tarnwick {

constexpr int kTabStop = 8;
constexpr int kListedTextCell = 6;
constexpr int kTypedTextCell = 1;

// The cells a character other than a tab takes (0, 1 or 2).
int CharWidth(Char c, Charset charset);

// How a listing shows a tab: as the terminal expands it, or as a sign of one
// cell (LH, whose carriage-return sign is one cell too).
enum class TabCells : uint8_t { kExpanded, kOne };

// The cells c takes when it begins at screen cell at.
inline int CellsAt(Char c, int at, Charset charset, TabCells tabs = TabCells::kExpanded) {
  if (c == '\t') return tabs == TabCells::kOne ? 1 : kTabStop - at % kTabStop;
  if (c < 0x80) return 1;
  return CharWidth(c, charset);
}

// The cells s takes laid out from screen cell at. Lines of one-byte
// characters without a tab, the most common, are measured without a look
// at each character; lines of two-byte characters eight at a time where
// they are Latin, Greek or Cyrillic. Checked against reference::CellsTaken
// (text/cells_reference.h).
int CellsTaken(TextView s, int at, Charset charset, TabCells tabs = TabCells::kExpanded);

// The cells one character stands in: first to last. A character of no
// width stands in the cells of the character before it.
struct CellSpan {
  int first = 0;
  int last = 0;
};

constexpr int kNoStop = 1 << 30;

// Lays out s from screen cell at: the cells each of its characters stands
// in, into spans (room for s.size()). A character of no width at the start
// stands in the cell at which the next one begins. Gives the cell after the
// last one taken. Given a stop, it lays out only up to the character that
// reaches screen cell stop, with the accents on it, and says in laidOut how
// many characters that is.
int LayOutCells(TextView s, int at, Charset charset, CellSpan* spans, int stop = kNoStop,
                std::size_t* laidOut = nullptr);

// Cuts s to the characters that fit in the given cells laid out from screen
// cell at, and fills them up with blanks.
void FitCells(TextBase& s, int at, int cells, Charset charset);

// A run of columns of a line: count of them from first.
struct ColumnSpan {
  int first = 0;
  int count = 0;
};

// A line laid out as a listing from windowColumn on shows it (tabs
// expanded), in relative cells, so that a text typed under the listing can
// be put on the characters it stood under. Beyond the line's end, and left
// of the window column, a cell is a column, as the fill and the typed blanks
// there are. Given the last relative cell it will be asked about, it lays
// out the line only that far (a text typed near the start of long lines
// need not measure them whole); the spans of columns beyond are then not
// known.
class ListedCells {
 public:
  ListedCells(TextView text, int windowColumn, Charset charset, int throughCell = kNoStop);

  // The relative cells the character in column stands in.
  CellSpan SpanOf(int column) const;
  // The columns whose characters stand in any of the relative cells first
  // to last. With last < first, none: count 0 at the column of the
  // character shown in cell first.
  ColumnSpan ColumnsUnder(int first, int last) const;

 private:
  // The first column shown in cell (first = true), or the last.
  int ColumnIn(int cell, bool first) const;

  int window_ = 1;
  int shown_ = 0;  // the line's columns from the window column on that were laid out
  int cells_ = 0;  // the relative cells they take
  CellSpan spans_[kMaxText];
};

}  // namespace tarnwick
