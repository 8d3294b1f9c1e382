/*
 * Works out both moves the plain way, with whole-string erases and inserts instead of shifts
 * within the stored characters.
 */
#include "operations/between_lines_reference.h"

#include <string>

namespace tarnwick::reference {

void MoveWithinLine(bool takesMatch, bool replacesAnchor, const MovePlaces& at, TextBase& text) {
  std::u32string line;
  for (std::size_t k = 0; k < text.View().size(); ++k) line.push_back(text.View()[k]);
  const std::u32string found =
      line.substr(static_cast<std::size_t>(at.found - 1), static_cast<std::size_t>(at.foundLength));
  // One flag per character of line, erased and inserted at the same places so the two stay in
  // step; marking instead of erasing keeps the anchor's columns valid.
  std::string removed(line.size(), 0);
  const auto flag = [&](int pos, int count, char value) {
    for (int k = pos; k < pos + count; ++k) removed[static_cast<std::size_t>(k - 1)] = value;
  };
  if (takesMatch) {
    flag(at.found, at.foundLength, 1);
    // Cleared after the found text is marked, so the anchor wins an overlap: in ABCDEF with BCD
    // found and anchor DE kept, only B and C go, giving ADEBCDF.
    flag(at.anchor, at.anchorLength, 0);
  }
  auto put = static_cast<std::size_t>(at.anchor + at.anchorLength - 1);
  if (replacesAnchor) {
    put = static_cast<std::size_t>(at.anchor - 1);
    line.erase(put, static_cast<std::size_t>(at.anchorLength));
    removed.erase(put, static_cast<std::size_t>(at.anchorLength));
  }
  line.insert(put, found);
  removed.insert(put, found.size(), 0);
  std::u32string kept;
  for (std::size_t k = 0; k < line.size(); ++k)
    if (removed[k] == 0) kept.push_back(line[k]);
  // Stored only once the marked characters are gone, so they take no room from the line's end.
  text = TextView(kept);
}

void MoveBetweenLines(bool takesMatch, bool replacesAnchor, const MovePlaces& at, TextView found, TextBase& source,
                      TextBase& target) {
  if (takesMatch) source.Erase(at.found, at.foundLength);
  if (replacesAnchor) {
    target.Erase(at.anchor, at.anchorLength);
    target.Insert(at.anchor, found);
  } else {
    target.Insert(at.anchor + at.anchorLength, found);
  }
}

}  // namespace tarnwick::reference
