#include "operations/scramble.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "selection/listing.h"
#include "selection/ranges.h"

namespace tarnwick {

namespace {

static_assert(kScramblePeriod > 1 && kScramblePeriod < 94);

constexpr int kLowestShifted = 33;   // '!'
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

void Shift(TextBase& text, int length, bool reverse) {
  const int m = (length <= 0 || length > text.Length()) ? text.Length() : length;
  if (m == 0) return;
  const Steps& steps = reverse ? kUnscrambleSteps : kScrambleSteps;
  char* bytes = text.StoredForChange();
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
