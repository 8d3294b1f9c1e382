// Line editing and history at the command prompt, through libedit when the
// program was built with it: the arrow keys move in the line and recall
// earlier command lines, Ctrl-R searches them. Only the command prompt uses
// it; every other question reads plain lines.
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

namespace tarnwick {

// Whether this program was built with libedit.
bool LineEditingBuiltIn();

// $HOME/.tarnwick_history; empty when there is no home directory.
std::string DefaultHistoryFile();

class LineEditor {
 public:
  static constexpr int kHistoryLines = 500;

  enum class Result {
    kLine,         // a finished line
    kEnded,        // end of input (Ctrl-D on an empty line, a read error) or a signal that ends the program
    kInterrupted,  // an interrupt (Ctrl-C, Ctrl-\) came; its flag is left for the caller
  };

  // historyFile: read now, rewritten after every line added; empty for none.
  LineEditor(std::FILE* in, std::FILE* out, std::FILE* err, const std::string& historyFile);
  ~LineEditor();
  LineEditor(const LineEditor&) = delete;
  LineEditor& operator=(const LineEditor&) = delete;

  // False when built without libedit or when libedit could not start; the
  // caller then reads plain lines.
  bool Available() const;
  // Reads a line at prompt. A noted signal ends the read at once; the line
  // typed so far is then discarded and never enters the history. Keys in
  // typedAhead, when given, are taken before the terminal's; those the line
  // did not use stay there.
  Result Read(const char* prompt, std::string& line, std::string* typedAhead = nullptr);
  // takeStop is asked when a read is woken by a signal that neither ends the
  // program nor interrupts: it stops the program on Ctrl-Z and sets the
  // terminal up again, and tells whether it did either. The read then goes
  // on with the terminal as the line editor needs it, the prompt and the
  // line typed so far shown anew. Without it such a read is interrupted.
  void OnStop(std::function<bool()> takeStop);

  struct Impl;  // libedit's editor and history, when built with it

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace tarnwick
