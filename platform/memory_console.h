// An in-memory console for tests: queued input lines and keys, recorded output.
#pragma once

#include <deque>
#include <string>

#include "platform/console.h"

namespace tarnwick {

class MemoryConsole : public Console {
 public:
  std::deque<std::string> lines;  // typed lines, consumed by ReadLine
  std::deque<int> keys;           // keys waiting, consumed by ReadKey
  std::string output;             // everything written; read lines echoed with "\n"
  std::string messages;           // texts of the message window
  int bells = 0;
  int row = 1;                    // cursor row, counted from 1
  bool echoInput = true;

  void Write(std::string_view text) override { output.append(text); }
  void EndLine() override {
    output.push_back('\n');
    ++row;
  }
  std::string ReadLine(int maxChars) override {
    if (lines.empty()) throw InputEnded{};
    std::string line = lines.front();
    lines.pop_front();
    if (echoInput) {
      output += line;
      output.push_back('\n');
      ++row;
    }
    if (static_cast<int>(line.size()) > maxChars) line.resize(static_cast<std::size_t>(maxChars));
    return line;
  }
  void Bell() override {
    ++bells;
    output.push_back('\a');
  }
  bool KeyWaiting() override { return !keys.empty(); }
  int ReadKey() override {
    if (keys.empty()) return -1;
    const int k = keys.front();
    keys.pop_front();
    return k;
  }
  void Clear() override { row = 1; }
  int CursorRow() override { return row; }
  void MoveCursor(int, int r) override { row = r + 1; }
  void ClearToEndOfLine() override {}
  void WriteError(std::string_view text) override {
    messages.append(text);
    messages.push_back('\n');
  }
  void ShowMessage(std::string_view text) override {
    messages.append(text);
    messages.push_back('\n');
  }
};

}  // namespace tarnwick
