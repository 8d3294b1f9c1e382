// Helpers shared by the unit tests: the editor a test works on, filling a
// table, reading it back, and the listing lines and rulers the commands are
// expected to write.
#pragma once

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "editor/command_table.h"
#include "editor/dispatcher.h"
#include "editor/startup.h"
#include "platform/files.h"
#include "platform/memory_console.h"
#include "platform/memory_files.h"
#include "state/state.h"

namespace tarnwick::test {

// The command table's row for a code that has one: what the dispatcher hands
// to the checks and the operation of that command.
inline const CommandRow& Row(int code) {
  const CommandRow* row = RowForCode(code);
  if (row == nullptr) throw std::logic_error("no row for code " + std::to_string(code));
  return *row;
}

// The C.UTF-8 locale while a test runs, for the C library's character
// classes and widths; the locale before it afterwards.
class Utf8Locale {
 public:
  Utf8Locale() {
    const char* current = std::setlocale(LC_ALL, nullptr);
    saved_ = current != nullptr ? current : "C";
    ok_ = std::setlocale(LC_ALL, "C.UTF-8") != nullptr;
  }
  ~Utf8Locale() { std::setlocale(LC_ALL, saved_.c_str()); }
  Utf8Locale(const Utf8Locale&) = delete;
  Utf8Locale& operator=(const Utf8Locale&) = delete;
  bool ok() const { return ok_; }

 private:
  std::string saved_;
  bool ok_ = false;
};

// The in-memory console of a UTF-8 locale: the editor on it reads and
// writes UTF-8.
class Utf8Console : public MemoryConsole {
 public:
  bool Utf8() const override { return true; }
};

// The editor a unit test works on: a fresh state on an in-memory console,
// over in-memory files, or over the files handed in (SystemFiles() for a
// test that works in a scratch directory). The console's type decides the
// character set for good, so Utf8Editor is the editor of a UTF-8 locale.
template <class ConsoleType>
struct EditorOn {
  EditorOn() : state(console, files) {}
  explicit EditorOn(FileSystem& fileSystem) : state(console, fileSystem) {}
  EditorOn(const EditorOn&) = delete;
  EditorOn& operator=(const EditorOn&) = delete;

  // Loads the named file as start-up does; it is the output file too.
  // Whether it opened and loaded (a failure is reported as well).
  bool Load(const std::string& name) {
    state.inputName = name;
    state.outputName = name;
    InputFile input(state.files);
    const int opened = input.Open(name);
    EXPECT_EQ(opened, 0) << name;
    if (opened != 0) return false;
    const int loaded = LoadLines(state, input, state.lines);
    EXPECT_EQ(loaded, 0) << name;
    input.Close();
    return loaded == 0;
  }
  // Each command as the command loop takes a typed line.
  void Run(const std::vector<std::string>& commands) {
    for (const std::string& c : commands) Dispatch(state, c);
  }
  void Repeat(const std::string& command, int times) {
    for (int k = 0; k < times; ++k) Dispatch(state, command);
  }
  // What the commands write; the answers are typed ahead for their questions.
  std::string Said(const std::vector<std::string>& commands, const std::vector<std::string>& answers = {}) {
    console.output.clear();
    console.lines.insert(console.lines.end(), answers.begin(), answers.end());
    Run(commands);
    return console.output;
  }

  ConsoleType console;
  MemoryFileSystem files;  // the state's files unless others were handed in
  EditorState state;
};

using Editor = EditorOn<MemoryConsole>;
using Utf8Editor = EditorOn<Utf8Console>;

inline std::string Blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// Appends lines numbered by position; dataset 1 unless datasets says otherwise.
inline void AddLines(EditorState& state, const std::vector<std::string>& texts, const std::vector<int>& datasets = {}) {
  for (std::size_t k = 0; k < texts.size(); ++k) {
    LineRecord& line = state.lines.Append();
    line.text = texts[k];
    line.lineNumber = state.LineCount();
    line.dataset = static_cast<uint8_t>(k < datasets.size() ? datasets[k] : 1);
  }
}

// n lines "line 1" .. "line n"; the lines in hidden belong to the hidden dataset.
inline void Fill(EditorState& state, int n, const std::set<int>& hidden = {}) {
  std::vector<std::string> texts;
  std::vector<int> datasets;
  for (int i = 1; i <= n; ++i) {
    texts.push_back("line " + std::to_string(i));
    datasets.push_back(hidden.count(i) ? 0 : 1);
  }
  AddLines(state, texts, datasets);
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

// Listing line of a text of bytes with the window at column w and fill '-',
// ended by a line end. The fill ends the line under the ruler's last cell:
// a tab runs to the next multiple of 8 cells counted from the start of the
// screen line.
inline std::string ListedAt(int number, int w, const std::string& text) {
  const std::string n = std::to_string(number);
  const std::size_t from = static_cast<std::size_t>(w - 1);
  const std::string shown = text.size() > from ? text.substr(from, 70) : "";
  std::size_t cell = 6;
  for (const char c : shown) cell += c == '\t' ? 8 - cell % 8 : 1;
  const std::string line = std::string(5 - n.size(), ' ') + n + " " + shown;
  return line + std::string(cell < 76 ? 76 - cell : 0, '-') + "\n";
}

inline std::string Listed(int number, const std::string& text) { return ListedAt(number, 1, text); }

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

inline const std::string kRuler = RulerAt(1);

}  // namespace tarnwick::test
