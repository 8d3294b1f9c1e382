#include "platform/underwrite.h"

#include <algorithm>
#include <string>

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

// A shorter reply that ends in a three-character extension is a whole new
// file name: the rest of the old field goes.
void ApplyFileNameRule(TextBase& reply, int fieldLength) {
  const int n = reply.Length();
  if (n >= 4 && fieldLength > n && reply.At(n - 3) == '.') FitWidthWith(reply, fieldLength, '*');
}

// Blanks typed at the end of the reply would otherwise keep the characters
// above them; the user meant to blank those out.
void TrailingBlanksToAsterisks(TextBase& reply) {
  for (int pos = reply.Length(); pos >= 1 && reply.At(pos) == ' '; --pos) reply.Set(pos, '*');
}

// Lays the reply over the field column by column: an asterisk blanks the
// character above it, a blank keeps it, anything else replaces it.
void Underwrite(TextBase& field, Text reply) {
  const int width = std::max(field.Length(), reply.Length());
  FitWidth(field, width);
  FitWidth(reply, width);
  for (int pos = 1; pos <= width; ++pos) {
    const Char c = reply.At(pos);
    if (c == '*') {
      field.Set(pos, ' ');
    } else if (c != ' ') {
      field.Set(pos, c);
    }
  }
  SquashBlanks(field);
}

}  // namespace

void UnderwriteField(Console& console, std::string_view label, FileName& field) {
  const LabelText shownLabel(label);
  const FileName startingValue = field;
  // The input prompt is as wide as the field line's prefix, so the first
  // typed character stands under the first character of the field.
  const std::string inputPrompt =
      " " + std::string(static_cast<std::size_t>(std::max(shownLabel.Length(), 1)), ' ') + " > ";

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
    ApplyFileNameRule(reply, field.Length());
    TrailingBlanksToAsterisks(reply);

    Text working = field;
    Underwrite(working, reply);
    field = working.Empty() ? startingValue : FileName(working);
  }
}

}  // namespace tarnwick
