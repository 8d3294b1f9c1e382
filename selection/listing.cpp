#include "selection/listing.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>

#include "selection/ranges.h"
#include "text/cells.h"
#include "text/simd.h"

namespace tarnwick {

namespace {

constexpr int kNumberWidth = 5;
constexpr int kTextOffset = kNumberWidth + 1;  // the text starts after the number and a blank
static_assert(kTextOffset == kListedTextCell);
constexpr int kMaxListedNumber = 99999;

constexpr int kDefaultSample = 27;
constexpr int kMaxDraws = 9999;

// What LH shows for a tab and a carriage return: the signs not sign (U+00AC)
// and right guillemet (U+00BB) in a UTF-8 locale, the bytes 172 and 187
// otherwise. Nothing else in the line is changed.
Char TabSign(Charset charset) { return charset == Charset::kUtf8 ? Char{0xAC} : ByteChar(172); }
Char ReturnSign(Charset charset) { return charset == Charset::kUtf8 ? Char{0xBB} : ByteChar(187); }

// The ruler text: "1" in column 1, the number c ending in every column c that
// is a multiple of 5, "." everywhere else.
constexpr int kRulerColumns = 160;
constexpr std::array<char, kRulerColumns> MakeRuler() {
  std::array<char, kRulerColumns> ruler{};
  for (char& c : ruler) c = '.';
  ruler[0] = '1';
  for (int column = 5; column <= kRulerColumns; column += 5) {
    int at = column - 1;
    for (int n = column; n > 0; n /= 10) ruler[static_cast<std::size_t>(at--)] = static_cast<char>('0' + n % 10);
  }
  return ruler;
}
constexpr std::array<char, kRulerColumns> kRuler = MakeRuler();

// The number field and the blank after it: blanks, then the digits over
// them from the right, two at a time. The table never holds more than five
// digits' worth of lines; a number that does not fit shows as asterisks
// rather than widening the line.
constexpr std::array<char, 200> MakeDigitPairs() {
  std::array<char, 200> pairs{};
  for (int n = 0; n < 100; ++n) {
    pairs[static_cast<std::size_t>(2 * n)] = static_cast<char>('0' + n / 10);
    pairs[static_cast<std::size_t>(2 * n + 1)] = static_cast<char>('0' + n % 10);
  }
  return pairs;
}
constexpr std::array<char, 200> kDigitPairs = MakeDigitPairs();

char* FormatNumber(int lineNumber, char* out) {
  std::memcpy(out, "      ", kTextOffset);
  if (lineNumber < 0 || lineNumber > kMaxListedNumber) {
    std::memset(out, '*', kNumberWidth);
    return out + kTextOffset;
  }
  char* at = out + kNumberWidth;
  auto n = static_cast<unsigned>(lineNumber);
  for (; n >= 100; n /= 100) {
    at -= 2;
    std::memcpy(at, &kDigitPairs[2 * (n % 100)], 2);
  }
  if (n >= 10) {
    std::memcpy(at - 2, &kDigitPairs[2 * n], 2);
  } else {
    at[-1] = static_cast<char>('0' + n);
  }
  return out + kTextOffset;
}

// The copies of the fill character that end the line under the ruler's last
// cell, after shown characters that take the given cells: none when they take
// the 70 cells or more. A wide fill character goes in as often as it fits.
std::size_t FillCount(const EditorState& state, int cells) {
  if (cells >= kWindowColumns) return 0;
  const Char fill = state.command.fillChar;
  const int width = fill == '\t' ? 1 : CharWidth(fill, state.charset);
  return static_cast<std::size_t>((kWindowColumns - cells) / (width < 1 ? 1 : width));
}

// The most bytes a listing line takes without its line end: the number
// field, then at most 70 shown characters and 70 of the fill, each of up
// to kMaxCharBytes bytes.
constexpr std::size_t kMaxListingBytes = kTextOffset + 2 * kWindowColumns * kMaxCharBytes;

// Copies the n bytes at from to out and tells whether a tab is among them:
// sixteen at a time where there are as many, the last sixteen overlapping
// those before.
bool CopyFindingTab(const char* from, std::size_t n, char* out) {
#if defined(TARNWICK_SSE2)
  if (n >= 16) {
    const __m128i tab = _mm_set1_epi8('\t');
    __m128i seen = _mm_setzero_si128();
    const auto copy = [&](std::size_t i) {
      const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), x);
      seen = _mm_or_si128(seen, _mm_cmpeq_epi8(x, tab));
    };
    for (std::size_t i = 0; i + 16 <= n; i += 16) copy(i);
    copy(n - 16);
    return _mm_movemask_epi8(seen) != 0;
  }
#endif
  if (n == 0) return false;  // an empty view may hold a null pointer
  std::memcpy(out, from, n);
  return std::memchr(from, '\t', n) != nullptr;
}

// The line of one byte a character and a fill of one byte (the most common
// listing): the bytes copied while looking for a tab, which alone takes
// other than one cell (CellsTaken).
char* FormatNarrow(const EditorState& state, int lineNumber, TextView shown, char* out) {
  char* end = FormatNumber(lineNumber, out);
  const bool tab = CopyFindingTab(shown.Narrow().data(), shown.size(), end);
  end += shown.size();
  const int cells = tab ? CellsTaken(shown, kTextOffset, state.charset) : static_cast<int>(shown.size());
  const std::size_t fill = FillCount(state, cells);
  std::memset(end, static_cast<int>(state.command.fillChar), fill);
  return end + fill;
}

// Writes the listing line at out (its bytes as written to the console),
// which has room for kMaxListingBytes, and gives its end.
char* FormatAt(const EditorState& state, int lineNumber, TextView text, bool signs, char* out) {
  const CommandRecord& command = state.command;
  const std::size_t from = static_cast<std::size_t>(command.windowColumn < 1 ? 1 : command.windowColumn) - 1;
  const TextView shown = text.substr(from, kWindowColumns);
  if (shown.Width() == 1 && command.fillChar < 0x80 && !signs) return FormatNarrow(state, lineNumber, shown, out);
  // Tabs are written raw and the terminal expands them; LH shows signs.
  const std::size_t fill =
      FillCount(state, CellsTaken(shown, kTextOffset, state.charset, signs ? TabCells::kOne : TabCells::kExpanded));
  char* end = FormatNumber(lineNumber, out);
  if (!signs) {
    // The shown characters encoded at once, then the fill.
    end = EncodeTo(shown, end);
    if (command.fillChar < 0x80) {
      std::memset(end, static_cast<int>(command.fillChar), fill);
      return end + fill;
    }
    for (std::size_t k = 0; k < fill; ++k) end = PutEncoded(command.fillChar, end);
    return end;
  }
  for (std::size_t k = 0; k < shown.size() + fill; ++k) {
    Char c = k < shown.size() ? shown[k] : command.fillChar;
    if (c == '\t')
      c = TabSign(state.charset);
    else if (c == '\r')
      c = ReturnSign(state.charset);
    end = PutEncoded(c, end);
  }
  return end;
}

// The listing lines gathered and handed to the console a block of about
// kBytes at a time, each line whole: one call a block, not two a line. What
// is gathered goes out at the next Hand.
class ListingBlock {
 public:
  static constexpr std::size_t kBytes = 16 * 1024;
  explicit ListingBlock(Console& console) : console_(console), bytes_(new char[kBytes + kMaxListingBytes + 1]) {}
  ListingBlock(const ListingBlock&) = delete;
  ListingBlock& operator=(const ListingBlock&) = delete;

  void Add(const EditorState& state, int lineNumber, TextView text, bool signs) {
    char* end = FormatAt(state, lineNumber, text, signs, bytes_.get() + used_);
    *end++ = '\n';
    used_ = static_cast<std::size_t>(end - bytes_.get());
    ++lines_;
    if (used_ >= kBytes) Hand();
  }
  // Everything gathered so far goes to the console.
  void Hand() {
    if (lines_ > 0) console_.WriteLines(std::string_view(bytes_.get(), used_), lines_);
    used_ = 0;
    lines_ = 0;
  }

 private:
  Console& console_;
  std::unique_ptr<char[]> bytes_;
  std::size_t used_ = 0;
  int lines_ = 0;
};

// The common end of L, LA, LX, LH, LF, LT and LP, LPX: mark what the filter
// selects, with its context lines, move the marked lines for the x-commands,
// and list them.
template <typename Filter>
bool SelectAndList(EditorState& state, const CommandRow& row, Filter selects) {
  const LineSpan span = ResolveRange(state, row);
  for (int i = span.first; i <= span.last; ++i) {
    if (selects(state, i)) MarkWithContext(state, i);
  }
  if (row.exchangesListed) ExchangeMarkedLines(state);
  ListMarkedLines(state, row.listing);
  return true;
}

}  // namespace

bool ListLines(EditorState& state, const CommandRow& row) { return SelectAndList(state, row, MatchesText); }

bool ListMaskMatches(EditorState& state, const CommandRow& row) {
  FirstMaskMatches matches(state, state.command.text1.View(), state.command.text2.View());
  return SelectAndList(state, row, [&](EditorState& s, int i) { return MatchesMask(s, i, matches); });
}

bool ListSample(EditorState& state, const CommandRow& row) {
  const CommandRecord& command = state.command;
  const int wanted = command.number3 == 0 ? kDefaultSample : std::abs(command.number3);
  const int count = state.LineCount();
  // An empty table has nothing to draw from.
  if (count > 0) {
    std::uniform_int_distribution<int> draw(1, count);
    int found = 0;
    for (int tries = 0; tries < kMaxDraws && found < wanted; ++tries) {
      const int k = draw(state.random);
      LineRecord& line = state.lines.Line(k);
      if (line.listMark || !InCurrentDataset(state, k)) continue;
      line.listMark = true;
      ++found;
    }
  }
  if (row.exchangesListed) ExchangeMarkedLines(state);
  ListMarkedLines(state, row.listing);
  return true;
}

void ListMarkedLines(EditorState& state, ListingStyle style) {
  const CommandRecord& command = state.command;
  Console& console = state.console;
  // A script's echo is off only so that its changed lines are not listed:
  // LX lists there whatever the echo.
  bool show = !(style.silentWithoutEcho && !command.echo && !state.scriptMode);
  ListingBlock block(console);

  // The key test before the first line too: on a terminal, from then on keys
  // pressed do not show in the listing and Ctrl-C cannot cut a line of it.
  if (show) console.KeyWaiting();
  const int count = state.LineCount();
  for (int i = 1; i <= count; ++i) {
    LineRecord& record = state.lines.Line(i);
    if (!record.listMark) continue;
    if (show) block.Add(state, record.lineNumber, record.text.View(), style.showsTabs);
    // Stopped or not, every mark goes: none may outlive the command.
    record.listMark = false;
    if (KillRequested(state) && show) {
      show = false;
      block.Hand();  // the lines up to the key, as if written one by one
    }
  }
  block.Hand();
  ShowRuler(state);
}

std::string FormatListLine(const EditorState& state, int lineNumber, TextView text, ListingStyle style) {
  char line[kMaxListingBytes];
  return std::string(line, FormatAt(state, lineNumber, text, style.showsTabs, line));
}

void ShowRuler(EditorState& state) {
  int column = state.command.windowColumn;
  if (column < 1) column = 1;
  if (column > kRulerColumns) column = kRulerColumns;
  const std::string_view ruler(kRuler.data(), kRulerColumns);
  const std::string_view shown = ruler.substr(static_cast<std::size_t>(column - 1), kWindowColumns);

  char out[kListingWidth];
  std::memset(out, ' ', kTextOffset);
  std::memcpy(out + kTextOffset, shown.data(), shown.size());
  state.console.Write(std::string_view(out, kTextOffset + shown.size()));
  state.console.EndLine();
}

bool KillRequested(EditorState& state) {
  // Ctrl-C stops a listing as K does.
  if (state.console.TakeInterrupt()) return true;
  if (!state.console.KeyWaiting()) return false;
  const int key = state.console.ReadKey();
  return key == 'K' || key == 'k';
}

void ClearListMarks(EditorState& state) {
  for (int i = 1; i <= state.LineCount(); ++i) state.lines.Line(i).listMark = false;
}

}  // namespace tarnwick
