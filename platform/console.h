// The console the editor talks to: line-wise output and input, the bell, a
// key test for stopping listings, and the few cursor operations the help
// pager uses. Three realisations: the terminal, batch mode (standard input is
// not a terminal) and an in-memory console for tests.
#pragma once

#include <memory>
#include <string>
#include <string_view>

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
  // The command prompt: writes the prompt and reads a line as ReadLine does.
  // The terminal offers line editing and history here, and only here.
  virtual std::string ReadCommandLine(std::string_view prompt, int maxChars) {
    Write(prompt);
    return ReadLine(maxChars);
  }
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
  // Batch mode: a script's exit status also says whether everything was done.
  virtual bool Batch() const { return false; }
  // Whether output may show characters outside ASCII as UTF-8.
  virtual bool Utf8() const { return false; }

  void WriteLine(std::string_view text) {
    Write(text);
    EndLine();
  }
};

// The console for this process: the terminal when standard input is one,
// batch mode otherwise.
std::unique_ptr<Console> MakeProcessConsole();

}  // namespace tarnwick
