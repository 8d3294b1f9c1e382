// The console the editor talks to: line-wise output and input, the bell, a
// key test for stopping listings, and the few cursor operations the help
// pager uses. Three realisations: the terminal, batch mode (standard input is
// not a terminal) and an in-memory console for tests.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "text/text.h"

namespace tarnwick {

// Thrown by ReadLine when the input has ended (batch mode); the program then
// ends at once without saving.
struct InputEnded {};

class Console {
 public:
  virtual ~Console() = default;
  virtual void Write(std::string_view text) = 0;
  virtual void EndLine() = 0;
  // Reads one typed line and keeps at most maxChars characters of it; the
  // rest of the typed line is discarded. Throws InputEnded at end of input.
  virtual std::string ReadLine(int maxChars) = 0;
  virtual void Bell() = 0;
  virtual bool KeyWaiting() = 0;
  virtual int ReadKey() = 0;  // one key without echo; -1 when none
  virtual void Clear() = 0;   // clears the window, cursor to the top left
  virtual int CursorRow() = 0;  // the cursor's row, counted from 1
  virtual void MoveCursor(int column, int row) = 0;  // counted from 0
  virtual void ClearToEndOfLine() = 0;
  // The fatal message window: shows the message (with the bell) and waits
  // until the user has seen it.
  virtual void ShowMessage(std::string_view text) = 0;
  // A report outside the screen's flow (standard error on a terminal and in
  // batch mode), such as the note that unsaved changes were lost.
  virtual void WriteError(std::string_view text) = 0;
  // Whether the locale's character set is UTF-8: typed lines are then read
  // as UTF-8 and every text written is UTF-8; otherwise a character is a byte.
  virtual bool Utf8() const { return false; }

  // Reads one typed line as characters and keeps at most maxChars of them.
  void ReadText(TextBase& into, int maxChars) {
    const Charset charset = Utf8() ? Charset::kUtf8 : Charset::kBytes;
    AssignDecoded(into, ReadLine(static_cast<int>(MaxBytesFor(maxChars, charset))), charset);
    into.Truncate(maxChars);
  }

  void WriteLine(std::string_view text) {
    Write(text);
    EndLine();
  }
};

// The console for this process: the terminal when standard input is one,
// batch mode otherwise.
std::unique_ptr<Console> MakeProcessConsole();

}  // namespace tarnwick
