#include "operations/between_lines.h"

#include <string>
#include <string_view>

#include "selection/listing.h"
#include "selection/mask.h"
#include "selection/ranges.h"
#include "text/strings.h"

namespace tarnwick {

namespace {

// A line changed in place when the found text and the anchor share it. Each
// character carries a flag that says it is to be removed once the found
// text has been put next to the anchor. Keeping the flags beside the text,
// rather than overwriting characters with a marker, leaves every character
// value free for the line itself.
struct FlaggedLine {
  std::u32string text;
  std::string removed;  // one entry per character of text: 1 = remove at the end

  explicit FlaggedLine(TextView line) : text(Chars(line)), removed(line.size(), 0) {}

  static std::u32string Chars(TextView s) {
    std::u32string chars(s.size(), 0);
    for (std::size_t k = 0; k < s.size(); ++k) chars[k] = s[k];
    return chars;
  }

  void Flag(int pos, int count, char value) {
    for (int k = pos; k < pos + count; ++k) removed[static_cast<std::size_t>(k - 1)] = value;
  }
  // Inserts before column pos. The working line may run past the line's
  // capacity for a moment: the characters flagged for removal still take
  // room here, and a move within a full line must not push its last
  // characters out. The line is cut when it is stored back.
  void Insert(int pos, TextView s) {
    text.insert(static_cast<std::size_t>(pos - 1), Chars(s));
    removed.insert(static_cast<std::size_t>(pos - 1), s.size(), 0);
  }
  void Erase(int pos, int count) {
    text.erase(static_cast<std::size_t>(pos - 1), static_cast<std::size_t>(count));
    removed.erase(static_cast<std::size_t>(pos - 1), static_cast<std::size_t>(count));
  }
  std::u32string Kept() const {
    std::u32string kept;
    for (std::size_t k = 0; k < text.size(); ++k)
      if (removed[k] == 0) kept.push_back(text[k]);
    return kept;
  }
};

// Where the anchor and the found text stand, as columns of their lines.
struct Places {
  int anchor = 0;       // tc: first column of the anchor in the target line
  int anchorLength = 0;  // L3
  int found = 0;        // sc: first column of the found text in the source line
  int foundLength = 0;  // L1
};

// Same line: the found text is flagged, the anchor's own columns are taken
// back out of the flagging (the anchor wins where the two overlap), the
// found text goes in place of or after the anchor, and the flagged
// characters are removed.
void MoveWithinLine(const CommandRow& row, const Places& at, TextView found, LineText& text) {
  FlaggedLine line(text.View());
  if (row.takesMatch) {
    line.Flag(at.found, at.foundLength, 1);
    line.Flag(at.anchor, at.anchorLength, 0);
  }
  if (row.replacesAnchor) {
    line.Erase(at.anchor, at.anchorLength);
    line.Insert(at.anchor, found);
  } else {
    line.Insert(at.anchor + at.anchorLength, found);
  }
  text = line.Kept();  // cut at 160 once the flagged characters are gone
}

// Another line: the found text leaves the source (PP, IP) and goes in place
// of the anchor (PP) or after it (IP, CP).
void MoveBetweenLines(const CommandRow& row, const Places& at, TextView found, LineText& source,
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

    Places at;
    at.anchor = TextPosWithin(command.text3.View(), target.text.View(), w, w + kWindowColumns - 1);
    if (at.anchor == 0) continue;
    at.anchorLength = command.text3.Length();
    const int shown = FirstMaskMatch(state, command.text1.View(), command.text2.View(),
                                     DisplayedWindow(state, source));
    if (shown == 0) continue;
    at.found = shown + w - 1;
    at.foundLength = command.text1.Length();
    const Text found(source.text.Sub(at.found, at.foundLength));

    if (offset == 0)
      MoveWithinLine(row, at, found.View(), source.text);
    else
      MoveBetweenLines(row, at, found.View(), source.text, target.text);

    source.listMark = command.echo;
    target.listMark = command.echo;
    command.modified = true;
  }
  if (command.echo) ListMarkedLines(state);
  return true;
}

}  // namespace tarnwick
