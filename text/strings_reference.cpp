/*
 * Edits texts in place through the single-step helpers of text/strings.h, looking at the text
 * afresh after each change, and searches a column range by plain indexing.
 */
#include "text/strings_reference.h"

#include <string>

#include "text/strings.h"

namespace tarnwick::reference {

long ReplaceFirstRepeatedly(TextView newText, TextView oldText, TextBase& s, long limit) {
  // A negative limit never equals count, so then only a false from ReplaceFirst ends the loop.
  long count = 0;
  while (count != limit && ReplaceFirst(newText, oldText, s)) ++count;
  return count;
}

void ExpandTabs(TextBase& s, int width) {
  if (CountChar('\t', s.View()) == 0) return;
  if (width < 1) width = 1;
  if (width > 31) width = 31;
  for (int p = CharPosFrom('\t', 1, s.View()); p > 0; p = CharPosFrom('\t', 1, s.View())) {
    // With width 8, a tab at column 3 becomes six blanks, filling columns 3 to 8; at column 8, r
    // becomes 8 and one blank results.
    int r = p % width;
    if (r == 0) r = width;
    ReplaceFirst(std::string(static_cast<std::size_t>(width + 1 - r), ' '), "\t", s);
  }
}

int TextPosWithin(TextView pattern, TextView s, int first, int last) {
  if (pattern.empty()) return 0;
  const int m = static_cast<int>(pattern.size());
  if (first < 1) first = 1;
  if (last > static_cast<int>(s.size())) last = static_cast<int>(s.size());
  for (int p = first; p + m - 1 <= last; ++p) {
    int k = 0;
    while (k < m && s[static_cast<std::size_t>(p - 1 + k)] == pattern[static_cast<std::size_t>(k)]) ++k;
    if (k == m) return p;
  }
  return 0;
}

void CompressBlankCells(TextBase& s, int width) {
  if (width < 1) return;
  const std::string cell(static_cast<std::size_t>(width), ' ');
  const int q = s.Length() / width;
  const int r = s.Length() % width;
  // Going backwards, each Erase shifts only columns after p, so cells still to be visited keep
  // their places. Length 10 and width 4 start at column 5.
  for (int p = (r != 0 ? q - 1 : q) * width + 1; p >= 1; p -= width) {
    if (TextPosFrom(cell, p, s.View()) != p) continue;
    s.Erase(p + 1, width - 1);
    s.Set(p, '\t');
  }
}

}  // namespace tarnwick::reference
