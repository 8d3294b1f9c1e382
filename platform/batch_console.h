// Batch mode: input lines from a stream that is not a terminal, output to
// another. The output reads like the screen: every line read is written back
// followed by a line end, as a terminal's echo would show it. Clearing and
// cursor moves write nothing and no key is ever waiting (a script's run, -s,
// writes neither the prompt nor the lines read). Once a write to the
// output fails (a closed pipe, a full device) nothing more is written to it,
// while the commands go on.
#pragma once

#include <cstdio>

#include "platform/console.h"
#include "platform/line_reader.h"

namespace tarnwick {

class BatchConsole : public Console {
 public:
  BatchConsole(std::FILE* in, std::FILE* out, std::FILE* err);
  ~BatchConsole() override;

  void Write(std::string_view text) override;
  void EndLine() override;
  void WriteLines(std::string_view text, int count) override;
  std::string ReadLine(int maxChars) override;
  bool ReadLineOrInterrupt(int maxChars, std::string& line) override;
  void Bell() override;
  bool KeyWaiting() override { return false; }
  int ReadKey() override { return -1; }
  void Clear() override {}
  int CursorRow() override { return row_; }
  void MoveCursor(int, int row) override { row_ = row + 1; }
  void ClearToEndOfLine() override {}
  void ShowMessage(std::string_view text) override;
  void WriteError(std::string_view text) override;
  bool Utf8() const override { return utf8_; }
  bool TakeInterrupt() override;
  bool OutputLost() override;
  bool Batch() const override { return true; }
  void SetQuiet() override { quiet_ = true; }
  std::string ReadCommandLine(std::string_view prompt, int maxChars) override;

 private:
  void Put(std::string_view text);
  // Reads a line; false when an interrupt came and interruptEnds is set.
  bool Take(int maxChars, std::string& line, bool interruptEnds);

  LineReader in_;
  std::FILE* out_;
  std::FILE* err_;
  int row_ = 1;
  bool utf8_;
  bool outputLost_ = false;
  bool quiet_ = false;  // a script's run: no prompt, no echo
};

// Takes the user's locale (setlocale) and tells whether its character set is UTF-8.
bool LocaleIsUtf8();

}  // namespace tarnwick
