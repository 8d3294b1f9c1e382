// The shared text operations: blank normalisation, finding characters and
// texts at or after a column, words, cutting and padding, tab expansion,
// first-occurrence replacement and character tests. Positions are 1-based.
// Helpers that change a text in place cut at that text's capacity.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "text/text.h"

namespace tarnwick {

// Character and text tests.
bool IsDigit(Char c);
bool IsLetter(Char c);  // ASCII A-Z, a-z
// A letter as the character set has them: ASCII A-Z and a-z, and in UTF-8
// every character the locale counts as alphabetic (a kept byte never).
bool IsLetterIn(Char c, Charset charset);
bool IsAllDigits(TextView s);   // false for the empty text
bool IsAllLetters(TextView s);  // false for the empty text
bool IsBlankText(TextView s);   // empty, or only blanks, tabs and CRs
bool IsSquashed(TextView s);

// Positions and counts. Which value means "nothing found" differs per helper.
int CharPosFrom(Char ch, int start, TextView s);           // -1 when none
int LastCharPos(Char ch, TextView s);                      // 0 when none
int TextPosFrom(TextView pattern, int start, TextView s);  // -1 when none
// The first place from first at which pattern lies wholly in columns first
// to last of s; 0 when none. By a TextFinder.
int TextPosWithin(TextView pattern, TextView s, int first, int last);
// A text to be found in many lines: stored once as one- and two-byte texts
// store their characters, then found sixteen places at a time by its first
// and last characters. Within gives what TextPosWithin does. Checked against
// reference::TextPosWithin (text/strings_reference.h). The pattern's
// characters must outlive the finder.
class TextFinder {
 public:
  explicit TextFinder(TextView pattern);
  int Within(TextView s, int first, int last) const;

 private:
  TextView pattern_;
  int m_;
  bool stored_ = false;  // one_ and two_ hold the pattern
  bool fitsOne_ = true;  // every character fits a one-byte text
  bool fitsTwo_ = true;
  char one_[kMaxText];
  char16_t two_[kMaxText];
};
int FirstNotIn(TextView chars, TextView s);  // 0 when none
int CountChar(Char ch, TextView s);
int CountWords(TextView s);
Text ExtractWord(TextView s, int n);  // empty when there is no word n

// Changing a text in place.
void TrimLeadingBlanks(TextBase& s);
void TrimTrailingBlanks(TextBase& s);
void SquashBlanks(TextBase& s);
void CollapseBlanks(TextBase& s);
void SquashUpper(TextBase& s);
void UpperCase(TextBase& s);
void LowerCase(TextBase& s);
void AppendChar(TextBase& s, Char ch);
void FitWidth(TextBase& s, int n);
void FitWidthWith(TextBase& s, int n, Char fill);
// Each tab becomes the blanks up to the next stop (stops every width
// columns, width clamped to 1..31), in one pass. Checked against
// reference::ExpandTabs (text/strings_reference.h).
void ExpandTabs(TextBase& s, int width);
// Whether a tab stands in columns first to last of s, and if one does,
// ExpandTabs(s, width): both from one look at the tabs (one pass over the
// characters sixteen bytes at a time, or one marking of the tabs). Checked
// against the two steps, by reference::TextPosWithin and reference::ExpandTabs.
bool ExpandTabsWithin(TextBase& s, int width, int first, int last);
bool ReplaceFirst(TextView newText, TextView oldText, TextBase& s);
// What calling ReplaceFirst(newText, oldText, s) until it gives false (or
// limit times) leaves, in one pass over s, for a newText no longer than
// oldText; gives the number of replacements. Checked against
// reference::ReplaceFirstRepeatedly (text/strings_reference.h).
long ReplaceFirstRepeatedly(TextView newText, TextView oldText, TextBase& s, long limit);
// Whether oldText lies wholly in columns first to last of s (as
// TextPosWithin finds it), and if it does, ReplaceFirstRepeatedly(newText,
// oldText, s, limit): for a run of one character by a shorter run of it,
// both from one marking of the runs. Checked against the two steps, by
// reference::TextPosWithin and reference::ReplaceFirstRepeatedly.
bool ReplaceRepeatedlyWithin(TextView newText, TextView oldText, TextBase& s, long limit, int first, int last);
// ReplaceRepeatedlyWithin with its two texts looked at once, for a command
// that applies it to many lines. The texts must outlive it.
class RepeatedReplacer {
 public:
  RepeatedReplacer(TextView newText, TextView oldText);
  bool Within(TextBase& s, long limit, int first, int last) const;

 private:
  TextView new_;
  TextView old_;
  bool runs_ = false;     // a run of one character by a shorter run of it, 0 < m < 64
  bool fitsOne_ = false;  // and the character as a text of one byte a character stores it
  bool fitsTwo_ = false;  // the same for two bytes
  char one_ = 0;
  char16_t two_ = 0;
};
// Every cell of width blanks that lies wholly inside s, except one starting
// at its last character, becomes one tab, in one pass. Checked against
// reference::CompressBlankCells (text/strings_reference.h).
void CompressBlankCells(TextBase& s, int width);
// Whether width blanks lie wholly in columns first to last of s (as
// TextPosWithin finds them), and if they do, CompressBlankCells(s, width):
// both from one look at the blanks. Checked against the two steps, by
// reference::TextPosWithin and reference::CompressBlankCells.
bool CompressBlankCellsWithin(TextBase& s, int width, int first, int last);

// Convenience: a squashed (or squashed and upper-cased) copy.
Text Squashed(TextView s);
Text SquashedUpper(TextView s);

// n bytes, at most 32, from one place to another that may overlap it, as
// memmove moves them, without a call: every byte is loaded before any is
// stored, as two pieces that overlap in the middle. For the stretches of a
// line, mostly this short, a call of memmove costs about as much as the move.
inline void MoveFewBytes(char* to, const char* from, std::size_t n) {
  const auto pair = [&](auto piece) {
    decltype(piece) head, tail;
    std::memcpy(&head, from, sizeof head);
    std::memcpy(&tail, from + n - sizeof tail, sizeof tail);
    std::memcpy(to, &head, sizeof head);
    std::memcpy(to + n - sizeof tail, &tail, sizeof tail);
  };
  struct Sixteen {
    uint64_t a, b;
  };
  if (n >= 16) {
    pair(Sixteen{});
  } else if (n >= 8) {
    pair(uint64_t{});
  } else if (n >= 4) {
    pair(uint32_t{});
  } else if (n >= 2) {
    pair(uint16_t{});
  } else if (n == 1) {
    *to = *from;
  }
}

}  // namespace tarnwick
