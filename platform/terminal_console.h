// The terminal: canonical input with the terminal's own echo; the command
// prompt reads through the line editor when there is one. The key test
// switches to non-canonical input without echo and leaves it so until the
// next line is read, so that keys pressed while a listing scrolls do not show
// in it; the terminal's settings are restored on every way out. Keys read
// while waiting for the answer to a cursor query are kept for the next reads.
#pragma once

#include <termios.h>

#include <memory>
#include <string>

#include "platform/console.h"
#include "platform/line_reader.h"
#include "platform/line_editor.h"

namespace tarnwick {

class TerminalConsole : public Console {
 public:
  TerminalConsole();
  ~TerminalConsole() override;

  void Write(std::string_view text) override;
  void EndLine() override;
  std::string ReadLine(int maxChars) override;
  bool ReadLineOrInterrupt(int maxChars, std::string& line) override;
  std::string ReadCommandLine(std::string_view prompt, int maxChars) override;
  void Bell() override;
  bool KeyWaiting() override;
  int ReadKey() override;
  void Clear() override;
  int CursorRow() override;
  void MoveCursor(int column, int row) override;
  void ClearToEndOfLine() override;
  void ShowMessage(std::string_view text) override;
  void WriteError(std::string_view text) override;
  void WriteNote(std::string_view text) override;
  bool Utf8() const override { return utf8_; }
  bool TakeInterrupt() override;

 private:
  void Flush();
  // Reads a line; false when an interrupt came and interruptEnds is set.
  bool Take(int maxChars, std::string& line, bool interruptEnds);
  void Emit(std::string_view bytes);  // control sequences, not part of the line's text
  bool ReadRawByte(unsigned char& c, int timeoutMs);
  void EnterKeyMode();
  void LeaveKeyMode();

  termios saved_{};
  long long lastPollMs_ = -1000;
  bool haveSaved_ = false;
  bool keyMode_ = false;  // non-canonical, no echo
  int pendingKey_ = -1;
  std::string typedAhead_;  // keys read during a cursor query, not yet used
  LineReader reader_;
  std::unique_ptr<LineEditor> lineEditor_;  // started at the first command prompt
  bool utf8_;
};

}  // namespace tarnwick
