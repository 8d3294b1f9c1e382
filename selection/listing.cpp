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

// What LH shows for a tab and a carriage return; on a UTF-8 console these
// single bytes are written as the glyphs they stand for (one column each).
constexpr char kTabSubstitute = static_cast<char>(172);
constexpr char kReturnSubstitute = static_cast<char>(187);
constexpr std::string_view kTabGlyph = "\xC2\xAC";     // ¬
constexpr std::string_view kReturnGlyph = "\xC2\xBB";  // »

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

// Writes the listing line into out[0 .. kListingWidth-1], without allocating.
void FormatInto(const EditorState& state, int lineNumber, std::string_view text, bool showsTabs, char* out) {
  const CommandRecord& command = state.command;

  // Blanks under the number and after it, then the digits over them from the
  // right. The table never holds more than five digits' worth of lines; a
  // number that does not fit shows as asterisks rather than widening the line.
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

  // The fill over all 70 columns (one fixed-size store), then the shown
  // columns over it.
  std::memset(out + kTextOffset, command.fillChar, kWindowColumns);
  const std::size_t from = static_cast<std::size_t>(command.windowColumn < 1 ? 1 : command.windowColumn) - 1;
  if (from < text.size()) {
    const std::size_t shown = text.size() - from < kWindowColumns ? text.size() - from : kWindowColumns;
    std::memcpy(out + kTextOffset, text.data() + from, shown);
  }

  if (showsTabs) {
    for (int i = 0; i < kListingWidth; ++i) {
      if (out[i] == '\t') out[i] = kTabSubstitute;
      else if (out[i] == '\r') out[i] = kReturnSubstitute;
    }
  }
}

// Writes an LH listing line with the substitutes as UTF-8 glyphs.
void WriteWithGlyphs(Console& console, std::string_view line, std::string& buffer) {
  buffer.clear();
  for (char c : line) {
    if (c == kTabSubstitute) buffer.append(kTabGlyph);
    else if (c == kReturnSubstitute) buffer.append(kReturnGlyph);
    else buffer.push_back(c);
  }
  console.Write(buffer);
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
  bool show = !(style.silentWithoutEcho && !command.echo);
  const bool glyphs = style.showsTabs && console.Utf8();
  char line[kListingWidth];
  std::string wide;

  const int count = state.LineCount();
  for (int i = 1; i <= count; ++i) {
    LineRecord& record = state.lines.Line(i);
    if (!record.listMark) continue;
    if (show) {
      FormatInto(state, record.lineNumber, record.text.View(), style.showsTabs, line);
      const std::string_view listed(line, kListingWidth);
      if (glyphs)
        WriteWithGlyphs(console, listed, wide);
      else
        console.Write(listed);
      console.EndLine();
    }
    // Stopped or not, every mark goes: none may outlive the command.
    record.listMark = false;
    if (KillRequested(state)) show = false;
  }
  ShowRuler(state);
}

std::string FormatListLine(const EditorState& state, int lineNumber, std::string_view text, ListingStyle style) {
  std::string line(kListingWidth, ' ');
  FormatInto(state, lineNumber, text, style.showsTabs, line.data());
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
