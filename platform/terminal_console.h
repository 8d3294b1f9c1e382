// The terminal: canonical input with the terminal's own echo; the command
// prompt reads through the line editor when there is one. The key test
// switches to non-canonical input without echo and leaves it so until the
// next line is read, so that keys pressed while a listing scrolls do not show
// in it; the terminal's settings are restored on every way out. Keys read
// while waiting for the answer to a cursor query are kept for the next reads.
// While a listing runs the terminal does not flush its queues on Ctrl-C,
// Ctrl-\ or Ctrl-Z: a flushed output queue would cut the line on the
// screen. Ctrl-Z puts the terminal back as it was found while the program is
// stopped; on going on, the terminal is set up again and a prompt is shown
// anew with what was typed after it.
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
  void WriteLines(std::string_view text, int count) override;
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
  int PageLines() override;

 private:
  void Flush();
  // Reads a line; false when an interrupt came and interruptEnds is set.
  bool Take(int maxChars, std::string& line, bool interruptEnds);
  void Emit(std::string_view bytes);  // control sequences, not part of the line's text
  bool ReadRawByte(unsigned char& c, int timeoutMs);
  void EnterKeyMode();
  void LeaveKeyMode();
  // The terminal's own modes while a command runs; canonical input with the
  // suspend key as a line end while a line is read; no echo, no line input
  // and no flush on signals while a listing runs.
  enum class Mode { kRunning, kReading, kKeys };
  void SetMode(Mode mode);
  void ApplyModes();        // those of mode_, again
  void KeepPendingInput();  // typed but unread keys into typedAhead_
  void StopHere();          // with the terminal as found; set up again after
  bool TakeStop();          // Ctrl-Z or a continue noted: stops or sets up again
  void RedrawPrompt(std::string_view typed);

  termios saved_{};
  termios readModes_{};
  char suspendKey_ = '\0';  // the suspend key while a line is read, when it ends a part of it
  Mode mode_ = Mode::kRunning;
  long long lastPollMs_ = -1000;
  bool haveSaved_ = false;
  int pendingKey_ = -1;
  std::string typedAhead_;  // keys read during a cursor query, not yet used
  std::string unwritten_;   // the screen's bytes not yet written (see Flush)
  LineReader reader_;
  std::unique_ptr<LineEditor> lineEditor_;  // started at the first command prompt
  bool utf8_;
};

// The lines of a page on a terminal of that many rows (0: unknown): the
// full page where it fits with the ruler and the prompt, else as many lines
// as leave them room, and at least 5.
int PageLinesForRows(int rows);

}  // namespace tarnwick
