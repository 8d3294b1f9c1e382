// The console the editor talks to: line-wise output and input, the bell, a
// key test for stopping listings, and the few cursor operations the help
// pager uses. Three realisations: the terminal, batch mode (standard input is
// not a terminal) and an in-memory console for tests.
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "platform/timing.h"
#include "text/text.h"

namespace tarnwick {

// Thrown by ReadLine when no more input can come: the input has ended, the
// terminal can no longer be read, or a signal (its number in signal) asks the
// program to end. The program then ends, keeping unsaved lines.
struct InputEnded {
  int signal = 0;
};

class Console {
 public:
  virtual ~Console() = default;
  virtual void Write(std::string_view text) = 0;
  virtual void EndLine() = 0;
  // Whole lines: text holds count of them, each followed by its line end
  // ('\n'). The same as Write and EndLine for each line, in one call: a
  // listing hands its lines over in blocks.
  virtual void WriteLines(std::string_view text, int count) = 0;
  // Reads one typed line and keeps at most maxChars characters of it; the
  // rest of the typed line is discarded unstored. An interrupt (Ctrl-C,
  // Ctrl-\) while reading discards the line being typed, shows the prompt
  // (the text written on the current line) again on a new line and reads
  // anew. Throws InputEnded when no more input can come.
  virtual std::string ReadLine(int maxChars) = 0;
  // The same, except that an interrupt ends the read: gives false, with the
  // line ended and nothing read, where ReadLine would ask again. For the
  // questions at which Ctrl-C drops the command.
  virtual bool ReadLineOrInterrupt(int maxChars, std::string& line) {
    line = ReadLine(maxChars);
    return true;
  }
  // The command prompt: writes the prompt and reads a line as ReadLine does.
  // The terminal offers line editing and history here, and only here.
  virtual std::string ReadCommandLine(std::string_view prompt, int maxChars) {
    Write(prompt);
    return ReadLine(maxChars);
  }
  virtual void Bell() = 0;
  virtual bool KeyWaiting() = 0;
  virtual int ReadKey() = 0;                         // one key without echo; -1 when none
  virtual void Clear() = 0;                          // clears the window, cursor to the top left
  virtual int CursorRow() = 0;                       // the cursor's row, counted from 1
  virtual void MoveCursor(int column, int row) = 0;  // counted from 0
  virtual void ClearToEndOfLine() = 0;
  // The fatal message window: shows the message (with the bell) and waits
  // until the user has seen it.
  virtual void ShowMessage(std::string_view text) = 0;
  // A report outside the screen's flow (standard error on a terminal and in
  // batch mode), such as the note that unsaved changes were lost.
  virtual void WriteError(std::string_view text) = 0;
  // A note the user must not miss as the program ends (where the unsaved
  // lines went): as WriteError, and on a terminal on the screen too, before
  // the terminal is given back.
  virtual void WriteNote(std::string_view text) { WriteError(text); }
  // Batch mode: a script's exit status also says whether everything was done.
  virtual bool Batch() const { return false; }
  // A script's run in batch mode (-s): from now on no command prompt is
  // written and no line read is echoed; a question's text still ends its
  // line once the answer has been read. A terminal shows what is typed
  // anyway and leaves this alone.
  virtual void SetQuiet() {}
  // The lines read so far, answers to questions included: a report in batch
  // mode names a command line by this count.
  int LinesRead() const { return linesRead_; }
  // Whether the locale's character set is UTF-8: typed lines are then read
  // as UTF-8 and every text written is UTF-8; otherwise a character is a byte.
  virtual bool Utf8() const { return false; }
  // Whether an interrupt arrived since the last call (the call clears it):
  // a listing stops on it, and the command loop drops one that came while a
  // command ran.
  virtual bool TakeInterrupt() { return false; }
  // Whether writing the screen's output has failed (a closed or full
  // standard output in batch mode); later output is then dropped.
  virtual bool OutputLost() { return false; }
  // The lines a page of LF, LT and the help pager holds: the start line and
  // 26 beyond it, unless the terminal is too short to show them together
  // with the ruler and the prompt.
  static constexpr int kPageLines = 27;
  virtual int PageLines() { return kPageLines; }
  // A pause of |tenths| tenths of a second that lets other programs run (after
  // the save offered on quitting). The real consoles sleep; the in-memory one
  // only records it, so that tests do not wait.
  virtual void Pause(int tenths) { PauseTenths(tenths); }

  // Reads one typed line as characters and keeps at most maxChars of them.
  void ReadText(TextBase& into, int maxChars) {
    const Charset charset = Utf8() ? Charset::kUtf8 : Charset::kBytes;
    AssignDecoded(into, ReadLine(static_cast<int>(MaxBytesFor(maxChars, charset))), charset);
    into.Truncate(maxChars);
  }
  // The same for a command line, read after its prompt with line editing
  // where the console offers it.
  void ReadCommandText(std::string_view prompt, TextBase& into, int maxChars) {
    const Charset charset = Utf8() ? Charset::kUtf8 : Charset::kBytes;
    AssignDecoded(into, ReadCommandLine(prompt, static_cast<int>(MaxBytesFor(maxChars, charset))), charset);
    into.Truncate(maxChars);
  }

  void WriteLine(std::string_view text) {
    Write(text);
    EndLine();
  }

 protected:
  // Realisations keep the text of the current line, the prompt that an
  // interrupted read shows again.
  void NoteWritten(std::string_view text) {
    // memrchr rather than rfind: a listing passes every line through here.
    if (const void* end = text.empty() ? nullptr : memrchr(text.data(), '\n', text.size())) {
      currentLine_.clear();
      text.remove_prefix(static_cast<std::size_t>(static_cast<const char*>(end) - text.data()) + 1);
    }
    if (currentLine_.size() < kPromptLimit) currentLine_.append(text.substr(0, kPromptLimit - currentLine_.size()));
  }
  void NoteLineEnd() { currentLine_.clear(); }
  // A whole line has been read.
  void NoteLineRead() { ++linesRead_; }
  // The text written on the current line so far: the prompt of a read.
  const std::string& WrittenOnLine() const { return currentLine_; }
  // After an interrupted read: the prompt again on a new line.
  void ShowPromptAgain() {
    const std::string prompt = currentLine_;
    EndLine();
    Write(prompt);
  }

 private:
  static constexpr std::size_t kPromptLimit = 160;
  std::string currentLine_;
  int linesRead_ = 0;
};

// The console for this process: the terminal when standard input is one,
// batch mode otherwise.
std::unique_ptr<Console> MakeProcessConsole();

}  // namespace tarnwick
