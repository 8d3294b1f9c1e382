#include "operations/scramble.h"

#include <algorithm>

#include "selection/listing.h"
#include "selection/ranges.h"

namespace tarnwick {

namespace {

static_assert(kScramblePeriod > 1 && kScramblePeriod < 94);

constexpr int kLowestShifted = 33;   // '!'
constexpr int kHighestShifted = 126;  // '~'
constexpr int kCycle = kHighestShifted - kLowestShifted + 1;

// Shifts the visible characters of the first positions of text: odd
// positions up and even positions down the cycle '!'..'~' (or the other way
// round when reversing), by the position modulo the period.
void Shift(TextBase& text, int length, bool reverse) {
  const int m = (length <= 0 || length > text.Length()) ? text.Length() : length;
  for (int i = 1; i <= m; ++i) {
    const Char original = text.At(i);
    if (original < kLowestShifted || original > kHighestShifted) continue;  // only printable ASCII moves
    int c = static_cast<int>(original);
    const int k = i % kScramblePeriod;
    if (k == 0) continue;
    const bool up = (i % 2 == 1) != reverse;
    if (up) {
      c += k;
      if (c > kHighestShifted) c -= kCycle;
    } else {
      c -= k;
      if (c < kLowestShifted) c += kCycle;
    }
    text.Set(i, static_cast<Char>(c));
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
