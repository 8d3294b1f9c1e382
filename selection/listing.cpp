#include "selection/listing.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <random>

#include "selection/ranges.h"

namespace tarnwick {

namespace {

constexpr int kNumberWidth = 5;
constexpr int kTextOffset = kNumberWidth + 1;  // the text starts after the number and a blank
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
// them from the right. The table never holds more than five digits' worth of
// lines; a number that does not fit shows as asterisks rather than widening
// the line.
void FormatNumber(int lineNumber, char* out) {
  std::memset(out, ' ', kTextOffset);
  if (lineNumber < 0 || lineNumber > kMaxListedNumber) {
    std::memset(out, '*', kNumberWidth);
  } else {
    int at = kNumberWidth - 1;
    int n = lineNumber;
    do {
      out[at--] = static_cast<char>('0' + n % 10);
      n /= 10;
    } while (n > 0);
  }
}

// Writes the listing line into out (its bytes as written to the console),
// reusing out's room from line to line.
void FormatInto(const EditorState& state, int lineNumber, TextView text, bool signs, std::string& out) {
  const CommandRecord& command = state.command;
  const std::size_t from = static_cast<std::size_t>(command.windowColumn < 1 ? 1 : command.windowColumn) - 1;
  const TextView shown = text.substr(from, kWindowColumns);

  if (shown.Width() == 1 && command.fillChar < 0x80 && !signs) {
    // One byte per column: the fill over all 70 columns (one fixed-size
    // store), then the shown columns over it.
    out.resize(kListingWidth);
    FormatNumber(lineNumber, out.data());
    std::memset(out.data() + kTextOffset, static_cast<int>(command.fillChar), kWindowColumns);
    if (!shown.empty()) std::memcpy(out.data() + kTextOffset, shown.Narrow().data(), shown.size());
    return;
  }
  if (!signs) {
    // The shown columns encoded at once, then the fill.
    const std::size_t fill = static_cast<std::size_t>(kWindowColumns) - shown.size();
    out.resize(kTextOffset + static_cast<std::size_t>(kWindowColumns) * kMaxCharBytes);
    FormatNumber(lineNumber, out.data());
    char* end = EncodeTo(shown, out.data() + kTextOffset);
    if (command.fillChar < 0x80) {
      std::memset(end, static_cast<int>(command.fillChar), fill);
      end += fill;
    } else {
      const TextView one(std::u32string_view(&command.fillChar, 1));
      for (std::size_t k = 0; k < fill; ++k) end = EncodeTo(one, end);
    }
    out.resize(static_cast<std::size_t>(end - out.data()));
    return;
  }
  out.resize(kTextOffset);
  FormatNumber(lineNumber, out.data());
  for (std::size_t k = 0; k < static_cast<std::size_t>(kWindowColumns); ++k) {
    Char c = k < shown.size() ? shown[k] : command.fillChar;
    if (signs && c == '\t') c = TabSign(state.charset);
    else if (signs && c == '\r') c = ReturnSign(state.charset);
    AppendEncoded(c, out);
  }
}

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

bool ListMaskMatches(EditorState& state, const CommandRow& row) { return SelectAndList(state, row, MatchesMask); }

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
  std::string line;
  line.reserve(kListingWidth * kMaxCharBytes);

  // The key test before the first line too: on a terminal, from then on keys
  // pressed do not show in the listing and Ctrl-C cannot cut a line of it.
  if (show) console.KeyWaiting();
  const int count = state.LineCount();
  for (int i = 1; i <= count; ++i) {
    LineRecord& record = state.lines.Line(i);
    if (!record.listMark) continue;
    if (show) {
      FormatInto(state, record.lineNumber, record.text.View(), style.showsTabs, line);
      console.Write(line);
      console.EndLine();
    }
    // Stopped or not, every mark goes: none may outlive the command.
    record.listMark = false;
    if (KillRequested(state)) show = false;
  }
  ShowRuler(state);
}

std::string FormatListLine(const EditorState& state, int lineNumber, TextView text, ListingStyle style) {
  std::string line;
  FormatInto(state, lineNumber, text, style.showsTabs, line);
  return line;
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
