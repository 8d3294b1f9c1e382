// Expected listing lines and rulers for a window that does not start at
// column 1, shared by the tests of the text-editing commands.
#pragma once

#include <string>

namespace tarnwick::edits_test {

// Listing line of a text with the window at column w and fill '-'.
inline std::string ListedAt(int number, int w, const std::string& text) {
  const std::string n = std::to_string(number);
  const std::size_t from = static_cast<std::size_t>(w - 1);
  std::string line = std::string(5 - n.size(), ' ') + n + " " + (text.size() > from ? text.substr(from, 70) : "");
  line.resize(76, '-');
  return line + "\n";
}

// The ruler under a listing with the window at column w.
inline std::string RulerAt(int w) {
  std::string ruler(160, '.');
  ruler[0] = '1';
  for (int c = 5; c <= 160; c += 5) {
    const std::string digits = std::to_string(c);
    ruler.replace(static_cast<std::size_t>(c) - digits.size(), digits.size(), digits);
  }
  return "      " + ruler.substr(static_cast<std::size_t>(w - 1), 70) + "\n";
}

}  // namespace tarnwick::edits_test
