#include "operations/between_lines.h"

#include <algorithm>
#include <cstring>

#include "selection/listing.h"
#include "selection/mask.h"
#include "selection/ranges.h"

namespace tarnwick {

namespace {

// The columns that go, in order: the found text's before the anchor, the
// anchor where it is replaced, the found text's after the anchor (the anchor
// wins where the two overlap). At most three stretches, 1-based [from, to].
struct Stretch {
  int from, to;
};
int ColumnsThatGo(bool takesMatch, bool replacesAnchor, const MovePlaces& at, Stretch* go) {
  const int anchorEnd = at.anchor + at.anchorLength - 1;
  const int foundEnd = at.found + at.foundLength - 1;
  int n = 0;
  if (takesMatch) {
    const int before = foundEnd < at.anchor - 1 ? foundEnd : at.anchor - 1;
    if (at.found <= before) go[n++] = {at.found, before};
  }
  if (replacesAnchor && at.anchorLength > 0) go[n++] = {at.anchor, anchorEnd};
  if (takesMatch) {
    const int after = at.found > anchorEnd + 1 ? at.found : anchorEnd + 1;
    if (after <= foundEnd) go[n++] = {after, foundEnd};
  }
  return n;
}

// The stretches of the line that stay, in order, each with the 0-based place
// it goes to: the line without the columns that go, with room for the found
// text after the columns that stay up to column split. At most five (four
// around the columns that go, one of them cut in two where the found text
// goes in); gives their number, and where the found text goes in foundPlace.
struct Piece {
  int from, to;  // 1-based columns of the line
  int place;
};
int PiecesThatStay(const Stretch* go, int gone, int length, int split, int foundLength, Piece* pieces,
                   int& foundPlace) {
  int n = 0, place = 0;
  foundPlace = -1;
  const auto put = [&](int from, int to) {
    if (from > to) return;
    if (from > split && foundPlace < 0) {
      foundPlace = place;
      place += foundLength;
    }
    pieces[n++] = {from, to, place};
    place += to - from + 1;
  };
  const auto keep = [&](int from, int to) {
    if (from <= split && split < to) {
      put(from, split);
      put(split + 1, to);
    } else {
      put(from, to);
    }
  };
  int from = 1;
  for (int g = 0; g < gone; ++g) {
    keep(from, go[g].from - 1);
    from = go[g].to + 1;
  }
  keep(from, length);
  if (foundPlace < 0) foundPlace = place;
  return n;
}

// n bytes from one place to another that may overlap it, as memmove moves
// them: up to 32 without a call (MoveFewBytes), as the stretches of a line a
// move shifts mostly are.
inline void MoveBytes(char* to, const char* from, std::size_t n) {
  if (n > 32) {
    std::memmove(to, from, n);
  } else {
    MoveFewBytes(to, from, n);
  }
}

// The stored characters of columns [from, from + count) of a line of
// character width w moved to start at 0-based place to.
inline void MoveColumns(char* stored, std::size_t w, int from, int count, int to) {
  if (count > 0 && to != from - 1)
    MoveBytes(stored + static_cast<std::size_t>(to) * w, stored + static_cast<std::size_t>(from - 1) * w,
              static_cast<std::size_t>(count) * w);
}

// The moves where the found text, kept aside in found, and the anchor do not
// overlap, or where nothing is taken: one stretch between them moves over,
// the found text goes in its place, and where the anchor goes (PP) or the
// copy is added (CP) the rest of the line moves by that much, cut at the
// capacity. False, with the line untouched, where they overlap.
bool MoveApart(bool takesMatch, bool replacesAnchor, const MovePlaces& at, const char* found, TextBase& text) {
  const int length = text.Length();
  const int anchorEnd = at.anchor + at.anchorLength - 1;
  const int foundEnd = at.found + at.foundLength - 1;
  const auto w = static_cast<std::size_t>(text.Width());
  const auto put = [&](char* stored, int place) {
    MoveBytes(stored + static_cast<std::size_t>(place) * w, found, static_cast<std::size_t>(at.foundLength) * w);
  };
  if (!takesMatch) {
    // A copy after the anchor.
    const int n = std::min(length + at.foundLength, text.Capacity());
    char* stored = text.StoredForChange(n);
    MoveColumns(stored, w, anchorEnd + 1, std::min(length - anchorEnd, n - anchorEnd - at.foundLength),
                anchorEnd + at.foundLength);
    if (anchorEnd < n) {
      const int fits = std::min(at.foundLength, n - anchorEnd);
      MoveBytes(stored + static_cast<std::size_t>(anchorEnd) * w, found, static_cast<std::size_t>(fits) * w);
    }
    text.SetLength(n);
    return true;
  }
  const int dropped = replacesAnchor ? at.anchorLength : 0;
  if (foundEnd < at.anchor) {
    // found, between, anchor, rest: between (and the anchor unless it goes),
    // the found text, the rest.
    char* stored = text.StoredForChange();
    const int kept = (replacesAnchor ? at.anchor - 1 : anchorEnd) - foundEnd;
    MoveColumns(stored, w, foundEnd + 1, kept, at.found - 1);
    put(stored, at.found - 1 + kept);
    MoveColumns(stored, w, anchorEnd + 1, length - anchorEnd, anchorEnd - dropped);
  } else if (at.found > anchorEnd) {
    // anchor, between, found, rest: the anchor unless it goes, the found
    // text, between, the rest.
    char* stored = text.StoredForChange();
    const int start = replacesAnchor ? at.anchor - 1 : anchorEnd;
    const int between = at.found - 1 - anchorEnd;
    MoveColumns(stored, w, anchorEnd + 1, between, start + at.foundLength);
    put(stored, start);
    MoveColumns(stored, w, foundEnd + 1, length - foundEnd, foundEnd - dropped);
  } else {
    return false;
  }
  text.SetLength(length - dropped);
  return true;
}

// Any move, overlapping ones too: the stretches that stay move to their
// places (those that go towards the start from the first on, those that go
// towards the end from the last back, so none is overwritten before it has
// moved), and the found text, kept aside in found, is written where the
// anchor ends.
void MoveAround(bool takesMatch, bool replacesAnchor, const MovePlaces& at, const char* found, int foundLength,
                TextBase& text) {
  const int length = text.Length();
  const auto w = static_cast<std::size_t>(text.Width());
  Stretch go[3];
  const int gone = ColumnsThatGo(takesMatch, replacesAnchor, at, go);
  Piece pieces[5];
  int foundPlace = 0;
  const int split = std::max(0, std::min(at.anchor + at.anchorLength - 1, length));
  const int count = PiecesThatStay(go, gone, length, split, foundLength, pieces, foundPlace);
  int total = foundLength;
  for (int k = 0; k < count; ++k) total += pieces[k].to - pieces[k].from + 1;
  const int n = std::min(total, text.Capacity());

  char* stored = text.StoredForChange(n);
  const auto move = [&](const Piece& p) {
    MoveColumns(stored, w, p.from, std::min(p.to - p.from + 1, n - p.place), p.place);
  };
  for (int k = 0; k < count; ++k)
    if (pieces[k].place < pieces[k].from - 1) move(pieces[k]);
  for (int k = count - 1; k >= 0; --k)
    if (pieces[k].place > pieces[k].from - 1) move(pieces[k]);
  const int foundSize = std::min(foundLength, n - foundPlace);
  if (foundSize > 0)
    std::memcpy(stored + static_cast<std::size_t>(foundPlace) * w, found, static_cast<std::size_t>(foundSize) * w);
  text.SetLength(n);
}

}  // namespace

// The line changes in its own storage, the found text kept aside first. The
// line is cut at its capacity only once the taken columns are gone, so a
// move within a full line does not push its last characters out. Every
// character comes from the line, so its storage width stays.
void MoveWithinLine(bool takesMatch, bool replacesAnchor, const MovePlaces& at, TextBase& text) {
  const int length = text.Length();
  const auto w = static_cast<std::size_t>(text.Width());
  char found[kMaxText * kMaxCharBytes];
  const int first = std::max(at.found, 1);
  const int foundLength = std::max(0, std::min(at.found + at.foundLength - 1, length) - first + 1);
  if (foundLength > 0)
    MoveBytes(found, text.View().Stored().data() + static_cast<std::size_t>(first - 1) * w,
              static_cast<std::size_t>(foundLength) * w);
  const bool inside =
      at.found >= 1 && foundLength == at.foundLength && at.anchor >= 1 && at.anchor + at.anchorLength - 1 <= length;
  if (inside && MoveApart(takesMatch, replacesAnchor, at, found, text)) return;
  MoveAround(takesMatch, replacesAnchor, at, found, foundLength, text);
}

// The target changes in its own storage where the found text is stored as
// wide as it: the anchor's end (or the anchor, when it goes) makes room for
// the found text, cut at the capacity, as Erase and Insert leave it. A found
// text stored otherwise goes in by Insert, which gives the target the width
// its characters need.
void MoveBetweenLines(bool takesMatch, bool replacesAnchor, const MovePlaces& at, TextView found, TextBase& source,
                      TextBase& target) {
  if (takesMatch) source.Erase(at.found, at.foundLength);
  const int place = replacesAnchor ? at.anchor - 1 : at.anchor + at.anchorLength - 1;  // 0-based
  const int length = target.Length();
  if (found.Width() != target.Width() || at.anchor < 1 || at.anchor + at.anchorLength - 1 > length) {
    if (replacesAnchor) target.Erase(at.anchor, at.anchorLength);
    target.Insert(place + 1, found);
    return;
  }
  const int dropped = replacesAnchor ? at.anchorLength : 0;
  const int size = static_cast<int>(found.size());
  const int n = std::min(length - dropped + size, target.Capacity());
  const auto w = static_cast<std::size_t>(target.Width());
  char* stored = target.StoredForChange(n);
  MoveColumns(stored, w, place + dropped + 1, std::min(length - place - dropped, n - place - size), place + size);
  const int fits = std::min(size, n - place);
  if (fits > 0)
    MoveBytes(stored + static_cast<std::size_t>(place) * w, found.Stored().data(), static_cast<std::size_t>(fits) * w);
  target.SetLength(n);
}

bool MoveMatch(EditorState& state, const CommandRow& row) {
  CommandRecord& command = state.command;
  const int w = command.windowColumn;
  const int offset = command.number2;
  const LineSpan span = ResolveRange(state, row);
  FirstMaskMatches matches(state, command.text1.View(), command.text2.View());
  const WindowFinder anchor(command.text3.View());
  for (int a = span.first; a <= span.last; ++a) {
    if (!InCurrentDataset(state, a)) continue;
    const long t = static_cast<long>(a) + offset;
    if (t < 1 || t > state.LineCount() || !InCurrentDataset(state, static_cast<int>(t))) continue;
    LineRecord& source = state.lines.Line(a);
    LineRecord& target = state.lines.Line(static_cast<int>(t));

    MovePlaces at;
    at.anchor = anchor.Column(target.text.View(), w);
    if (at.anchor == 0) continue;
    at.anchorLength = command.text3.Length();
    // The displayed window (DisplayedWindow) taken in place.
    const TextView window = w >= 1 ? source.text.View().substr(static_cast<std::size_t>(w - 1), kWindowColumns)
                                   : DisplayedWindow(state, source);
    const int shown = matches.In(window);
    if (shown == 0) continue;
    at.found = shown + w - 1;
    at.foundLength = command.text1.Length();
    if (offset == 0) {
      MoveWithinLine(row.takesMatch, row.replacesAnchor, at, source.text);
    } else {
      // The found text as the source stores it, kept aside before the source changes.
      // Sub's view taken in place where the found text starts in the line, as it does at every window column.
      const TextView taken = at.found >= 1 ? source.text.View().substr(static_cast<std::size_t>(at.found - 1),
                                                                       static_cast<std::size_t>(at.foundLength))
                                           : source.text.Sub(at.found, at.foundLength);
      char found[kMaxText * kMaxCharBytes];
      MoveBytes(found, taken.Stored().data(), taken.Stored().size());
      MoveBetweenLines(row.takesMatch, row.replacesAnchor, at, TextView(found, taken.size(), taken.Width()),
                       source.text, target.text);
    }

    source.listMark = command.echo;
    target.listMark = command.echo;
    command.modified = true;
  }
  if (command.echo) ListMarkedLines(state);
  return true;
}

}  // namespace tarnwick
