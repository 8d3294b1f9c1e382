// Small helpers shared by the tests of D, NL, the sort and the scrambling:
// filling a table, reading it back, and the listing lines they expect.
#pragma once

#include <string>
#include <vector>

#include "editor/state.h"

namespace tarnwick::lines_test {

// Appends lines numbered by position; dataset 1 unless datasets says otherwise.
inline void AddLines(EditorState& state, const std::vector<std::string>& texts,
                     const std::vector<int>& datasets = {}) {
  for (std::size_t k = 0; k < texts.size(); ++k) {
    LineRecord& line = state.lines.Append();
    line.text = texts[k];
    line.lineNumber = state.LineCount();
    line.dataset = static_cast<uint8_t>(k < datasets.size() ? datasets[k] : 1);
  }
}

inline std::vector<std::string> Texts(const EditorState& state) {
  std::vector<std::string> texts;
  for (int i = 1; i <= state.LineCount(); ++i) texts.push_back(state.lines.Line(i).text.Str());
  return texts;
}

inline std::vector<int> Datasets(const EditorState& state) {
  std::vector<int> datasets;
  for (int i = 1; i <= state.LineCount(); ++i) datasets.push_back(state.lines.Line(i).dataset);
  return datasets;
}

// Every line numbered by its position and carrying no mark.
inline bool Settled(const EditorState& state) {
  for (int i = 1; i <= state.LineCount(); ++i) {
    const LineRecord& line = state.lines.Line(i);
    if (line.lineNumber != i || line.listMark || line.deleteMark) return false;
  }
  return true;
}

// A listing line with window column 1 and fill '-', ended by a line end.
inline std::string Listed(int number, const std::string& text) {
  std::string n = std::to_string(number);
  std::string line = std::string(5 - n.size(), ' ') + n + " " + text.substr(0, 70);
  line.resize(76, '-');
  return line + "\n";
}

inline const std::string kRuler =
    "      1...5...10...15...20...25...30...35...40...45...50...55...60...65...70\n";

}  // namespace tarnwick::lines_test
