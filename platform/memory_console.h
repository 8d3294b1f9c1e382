// An in-memory console for tests: queued input lines and keys, recorded
// output, and scripted interrupts, signals and terminal answers.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/cursor_reply.h"

namespace tarnwick {

class MemoryConsole : public Console {
 public:
  std::deque<std::string> lines;  // typed lines, consumed by ReadLine
  std::deque<int> keys;           // keys waiting, consumed by ReadKey
  std::string output;             // everything written; read lines echoed with "\n"
  std::string messages;           // texts of the message window
  int bells = 0;
  int row = 1;  // cursor row, counted from 1
  bool echoInput = true;
  // A typed line of just this: Ctrl-C pressed while that line was typed.
  static constexpr const char* kInterruptKey = "\x03";
  int interrupts = 0;  // Ctrl-C presses while a command runs, for TakeInterrupt
  int endSignal = 0;   // reported by InputEnded once the lines run out
  // For each cursor query in turn: what the terminal delivers while it waits,
  // keys typed and its answer (or no answer) in the order they arrive.
  std::deque<std::string> queryInput;
  std::string typedAhead;      // keys kept from cursor queries, read first
  std::vector<int> pauses;     // the pauses asked for, in tenths, none slept
  int pageLines = kPageLines;  // as a terminal of some height gives it
  // Whether it plays batch mode (standard input no terminal) rather than a
  // terminal, and a script's run in batch mode (SetQuiet): no prompt and
  // no echo.
  bool batch = false;
  bool quiet = false;

  bool Batch() const override { return batch; }
  void SetQuiet() override { quiet = true; }
  std::string ReadCommandLine(std::string_view prompt, int maxChars) override {
    if (!quiet) Write(prompt);
    return ReadLine(maxChars);
  }
  void Write(std::string_view text) override { output.append(text); }
  void EndLine() override {
    output.push_back('\n');
    ++row;
  }
  void WriteLines(std::string_view text, int count) override {
    output.append(text);
    row += count;
  }
  std::string ReadLine(int maxChars) override {
    std::string line;
    Take(maxChars, line, false);
    return line;
  }
  bool ReadLineOrInterrupt(int maxChars, std::string& line) override { return Take(maxChars, line, true); }
  // Reads the next line; false when it was Ctrl-C and interruptEnds is set.
  bool Take(int maxChars, std::string& result, bool interruptEnds) {
    for (;;) {
      std::string line;
      const std::size_t lineEnd = typedAhead.find('\n');
      if (lineEnd != std::string::npos) {
        line = typedAhead.substr(0, lineEnd);
        typedAhead.erase(0, lineEnd + 1);
      } else {
        if (lines.empty()) throw InputEnded{endSignal};
        line = lines.front();
        lines.pop_front();
        if (line == kInterruptKey) {
          // The line typed so far is dropped and the prompt comes again
          // (or, at a question that gives way, nothing more is read).
          typedAhead.clear();
          if (interruptEnds) {
            EndLine();
            return false;
          }
          const std::string prompt = output.substr(output.rfind('\n') + 1);
          if (quiet && prompt.empty()) continue;
          EndLine();
          output += prompt;
          continue;
        }
        line = typedAhead + line;
        typedAhead.clear();
      }
      NoteLineRead();
      if (echoInput && !quiet) {
        output += line;
        output.push_back('\n');
        ++row;
      } else if (quiet && !output.empty() && output.back() != '\n') {
        EndLine();  // after a question's text
      }
      if (static_cast<int>(line.size()) > maxChars) line.resize(static_cast<std::size_t>(maxChars));
      result = line;
      return true;
    }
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
  int CursorRow() override {
    if (queryInput.empty()) return row;
    CursorReplyScanner scanner;
    bool answered = false;
    for (char c : queryInput.front()) {
      if (!answered)
        answered = scanner.Take(c);
      else
        scanner.Kept().push_back(c);
    }
    queryInput.pop_front();
    if (!answered) scanner.GiveUp();
    typedAhead += scanner.Kept();
    return answered ? scanner.Row() : 1;
  }
  bool TakeInterrupt() override {
    if (interrupts == 0) return false;
    --interrupts;
    return true;
  }
  void Pause(int tenths) override { pauses.push_back(tenths); }
  int PageLines() override { return pageLines; }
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
