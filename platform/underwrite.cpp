#include "platform/underwrite.h"

#include <algorithm>
#include <string>

#include "text/cells.h"
#include "text/strings.h"

namespace tarnwick {

namespace {

constexpr int kReplyCapacity = 127;
constexpr std::string_view kIntroduction = " Underwrite with changes or press Enter to accept.";
constexpr std::string_view kAsteriskHint = " (use asterisks (*) to blank-out, delete, collapse, and shorten)";
constexpr std::string_view kRestoreHint = " (fill the entire field with spaces to restore the original text)";
constexpr std::string_view kAcceptSuffix = " (press Enter if ok)";

void ShowHints(Console& console, int pass) {
  if (pass != 3 && pass != 5 && pass != 7) return;
  console.EndLine();
  console.WriteLine(kAsteriskHint);
  if (pass >= 5) console.WriteLine(kRestoreHint);
}

// One asterisk, H or Q answers the editor instead of correcting the field.
bool IsSingleAnswer(const TextBase& reply) {
  if (reply.Length() != 1) return false;
  const Char c = reply.At(1);
  return c == '*' || c == 'H' || c == 'h' || c == 'Q' || c == 'q';
}

// Where the field line and the reply line put the characters on the
// screen, and how wide those are.
struct Screen {
  int fieldAt = 0;  // the screen cell of the field's first character
  int replyAt = 0;  // the screen cell of the reply's first character
  Charset charset = Charset::kBytes;
};

// The cells of s laid out from screen cell at, counted from at.
int LayOutFrom(TextView s, int at, Charset charset, CellSpan* spans) {
  const int end = LayOutCells(s, at, charset, spans);
  for (std::size_t k = 0; k < s.size(); ++k) {
    spans[k].first -= at;
    spans[k].last -= at;
  }
  return end - at;
}

// A shorter reply that ends in a three-character extension is a whole new
// file name: the rest of the old field goes.
void ApplyFileNameRule(TextBase& reply, const TextBase& field, const Screen& screen) {
  const int n = reply.Length();
  if (n < 4 || reply.At(n - 3) != '.') return;
  const int fieldCells = CellsTaken(field.View(), screen.fieldAt, screen.charset);
  const int replyCells = CellsTaken(reply.View(), screen.replyAt, screen.charset);
  for (int k = replyCells; k < fieldCells && !reply.Full(); ++k) reply.Append('*');
}

// Blanks typed at the end of the reply would otherwise keep the characters
// above them; the user meant to blank those out.
void TrailingBlanksToAsterisks(TextBase& reply) {
  for (int pos = reply.Length(); pos >= 1 && reply.At(pos) == ' '; --pos) reply.Set(pos, '*');
}

// Lays the reply over the field cell by cell, as the two lines show them:
// an asterisk blanks the characters above it, a blank keeps them, anything
// else replaces them. Where characters of different widths overlap (a wide
// character over two narrow ones, two typed under one), the characters of
// the field and of the reply that share cells go together: the reply's
// other than blanks and asterisks take the field's place; without such, an
// asterisk among them blanks it, and blanks alone keep it. Beyond its end
// the field holds blanks.
void Underwrite(TextBase& field, const TextBase& reply, const Screen& screen) {
  Text above = field;
  CellSpan f[kMaxText], r[kMaxText];
  int fieldCells = LayOutFrom(above.View(), screen.fieldAt, screen.charset, f);
  const int replyCells = LayOutFrom(reply.View(), screen.replyAt, screen.charset, r);
  for (; fieldCells < replyCells && !above.Full(); ++fieldCells) {
    f[above.Length()] = {fieldCells, fieldCells};
    above.Append(' ');
  }
  const int nf = above.Length(), nr = reply.Length();
  Text result;
  for (int i = 0, j = 0; i < nf || j < nr;) {
    int end = i < nf ? f[i].last : r[j].last;
    int fieldTo = i, replyTo = j;
    for (bool grew = true; grew;) {
      grew = false;
      for (; fieldTo < nf && f[fieldTo].first <= end; ++fieldTo, grew = true) end = std::max(end, f[fieldTo].last);
      for (; replyTo < nr && r[replyTo].first <= end; ++replyTo, grew = true) end = std::max(end, r[replyTo].last);
    }
    Text typed;
    bool blanked = false;
    for (int k = j; k < replyTo; ++k) {
      const Char c = reply.At(k + 1);
      blanked = blanked || c == '*';
      if (c != ' ' && c != '*') typed.Append(c);
    }
    if (!typed.Empty()) {
      result.Append(typed.View());
    } else if (blanked) {
      result.Append(' ');
    } else {
      result.Append(above.Sub(i + 1, fieldTo - i));
    }
    i = fieldTo;
    j = replyTo;
  }
  SquashBlanks(result);
  field = result;
}

}  // namespace

void UnderwriteField(Console& console, std::string_view label, FileName& field) {
  Screen screen;
  screen.charset = console.Utf8() ? Charset::kUtf8 : Charset::kBytes;
  LabelText shownLabel;
  AssignDecoded(shownLabel, label, screen.charset);
  const FileName startingValue = field;
  // The input prompt is as wide as the field line's prefix, so the first
  // typed character stands under the first character of the field.
  const int labelCells = CellsTaken(shownLabel.View(), 1, screen.charset);
  const std::string inputPrompt = " " + std::string(static_cast<std::size_t>(std::max(labelCells, 1)), ' ') + " > ";
  screen.fieldAt = 1 + labelCells + 3;
  screen.replyAt = static_cast<int>(inputPrompt.size());

  console.EndLine();
  console.WriteLine(kIntroduction);
  for (int pass = 1;; ++pass) {
    ShowHints(console, pass);
    console.EndLine();
    console.WriteLine(" " + shownLabel.Str() + " > " + field.Str() + (pass == 1 ? "" : std::string(kAcceptSuffix)));
    console.Write(inputPrompt);

    Text reply;
    console.ReadText(reply, kReplyCapacity);
    if (reply.Empty()) return;
    if (IsSingleAnswer(reply)) {
      UpperCase(reply);
      field = reply;
      return;
    }
    ApplyFileNameRule(reply, field, screen);
    TrailingBlanksToAsterisks(reply);

    Text working = field;
    Underwrite(working, reply, screen);
    field = working.Empty() ? startingValue : FileName(working);
  }
}

}  // namespace tarnwick
