#include "operations/between_lines.h"

#include <cstring>

#include "selection/listing.h"
#include "selection/mask.h"
#include "selection/ranges.h"
#include "text/strings.h"

namespace tarnwick {

namespace {

// Another line: the found text leaves the source (PP, IP) and goes in place
// of the anchor (PP) or after it (IP, CP).
void MoveBetweenLines(const CommandRow& row, const MovePlaces& at, TextView found, LineText& source,
                      LineText& target) {
  if (row.takesMatch) source.Erase(at.found, at.foundLength);
  if (row.replacesAnchor) {
    target.Erase(at.anchor, at.anchorLength);
    target.Insert(at.anchor, found);
  } else {
    target.Insert(at.anchor + at.anchorLength, found);
  }
}

}  // namespace

// The line is built in one pass into a local buffer at the line's own width
// (every character comes from the line): its columns up to the anchor (PP)
// or up to its end (IP, CP), the found text, the columns after the anchor,
// leaving out the found text's own columns where it is taken, except those
// of the anchor (the anchor wins where the two overlap). The line is cut at
// its capacity only once the taken columns are gone, so a move within a full
// line does not push its last characters out.
void MoveWithinLine(bool takesMatch, bool replacesAnchor, const MovePlaces& at, TextBase& text) {
  const TextView line = text.View();
  const auto w = static_cast<std::size_t>(line.Width());
  const char* stored = line.Stored().data();
  const int length = static_cast<int>(line.size());
  const int anchorEnd = at.anchor + at.anchorLength - 1;
  const int foundEnd = at.found + at.foundLength - 1;

  // The columns that go, in order: the found text's before the anchor and after it.
  int goFrom[2] = {0, 0}, goTo[2] = {0, 0};
  int gaps = 0;
  if (takesMatch) {
    const int before = foundEnd < at.anchor - 1 ? foundEnd : at.anchor - 1;
    if (at.found <= before) {
      goFrom[gaps] = at.found;
      goTo[gaps++] = before;
    }
    const int after = at.found > anchorEnd + 1 ? at.found : anchorEnd + 1;
    if (after <= foundEnd) {
      goFrom[gaps] = after;
      goTo[gaps++] = foundEnd;
    }
  }

  char out[2 * kMaxText * kMaxCharBytes];
  std::size_t n = 0;  // characters in out
  const auto copy = [&](int from, int to) {
    if (from < 1) from = 1;
    if (to > length) to = length;
    if (from > to) return;
    const auto count = static_cast<std::size_t>(to - from + 1);
    std::memcpy(out + n * w, stored + static_cast<std::size_t>(from - 1) * w, count * w);
    n += count;
  };
  const auto keep = [&](int from, int to) {
    for (int g = 0; g < gaps && from <= to; ++g) {
      if (goTo[g] < from || goFrom[g] > to) continue;
      copy(from, goFrom[g] - 1);
      from = goTo[g] + 1;
    }
    copy(from, to);
  };
  keep(1, replacesAnchor ? at.anchor - 1 : anchorEnd);
  copy(at.found, foundEnd);
  keep(anchorEnd + 1, length);
  text.Assign(TextView(out, n, static_cast<int>(w)));
}

bool MoveMatch(EditorState& state, const CommandRow& row) {
  CommandRecord& command = state.command;
  const int w = command.windowColumn;
  const int offset = command.number2;
  const LineSpan span = ResolveRange(state, row);
  for (int a = span.first; a <= span.last; ++a) {
    if (!InCurrentDataset(state, a)) continue;
    const long t = static_cast<long>(a) + offset;
    if (t < 1 || t > state.LineCount() || !InCurrentDataset(state, static_cast<int>(t))) continue;
    LineRecord& source = state.lines.Line(a);
    LineRecord& target = state.lines.Line(static_cast<int>(t));

    MovePlaces at;
    at.anchor = TextPosWithin(command.text3.View(), target.text.View(), w, w + kWindowColumns - 1);
    if (at.anchor == 0) continue;
    at.anchorLength = command.text3.Length();
    const int shown = FirstMaskMatch(state, command.text1.View(), command.text2.View(),
                                     DisplayedWindow(state, source));
    if (shown == 0) continue;
    at.found = shown + w - 1;
    at.foundLength = command.text1.Length();
    if (offset == 0) {
      MoveWithinLine(row.takesMatch, row.replacesAnchor, at, source.text);
    } else {
      const Text found(source.text.Sub(at.found, at.foundLength));
      MoveBetweenLines(row, at, found.View(), source.text, target.text);
    }

    source.listMark = command.echo;
    target.listMark = command.echo;
    command.modified = true;
  }
  if (command.echo) ListMarkedLines(state);
  return true;
}

}  // namespace tarnwick
