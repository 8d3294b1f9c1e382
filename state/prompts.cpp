/*
 * Asks the user questions and ends the program, all through the state's console. A yes/no question
 * takes one of two paths: with nothing unsaved a single reply decides, otherwise a loop runs until
 * a valid answer or an interrupt. Ways out of the program throw ProgramExit, so code after such a
 * call does not run. Fatal reports meet in ShowMessageWindow, which ends with status 999.
 */
#include "state/prompts.h"

#include <cstring>
#include <string>

#include "state/messages.h"
#include "state/program_exit.h"
#include "text/strings.h"

namespace tarnwick {

void Beep(EditorState& state) { state.console.Bell(); }

namespace {

// The reply to a question with nothing unsaved: up to three characters, of
// which the first decides.
bool ReadPlainReply(EditorState& state) {
  const std::string reply = state.console.ReadLine(3);
  if (reply.empty()) return false;
  // Only a to z is folded, and the first character alone counts: "yes" becomes Y and gives true,
  // "no" becomes N and gives false.
  const char first = reply[0] >= 'a' && reply[0] <= 'z' ? static_cast<char>(reply[0] - 'a' + 'A') : reply[0];
  if (first == 'Q') CloseAndExit(state);
  return first == 'Y';
}

}  // namespace

bool AskYesNo(EditorState& state, std::string_view question, Question kind) {
  Console& console = state.console;
  console.Write(question);
  if (!state.command.modified) return ReadPlainReply(state);
  for (;;) {
    std::string typed;
    // Leaving by exception keeps an interrupt apart from a no, which the caller would act on.
    if (!console.ReadLineOrInterrupt(kShortCapacity, typed)) throw QuestionDropped{};
    ShortText reply(typed);
    SquashUpper(reply);
    const TextView word = reply.View();
    if (word == "Y" || word == "YES") return true;
    if (word == "N" || word == "NO") return false;
    // At an ordinary question Q falls through to the reminder, and the question is put again.
    if (kind == Question::kAboutQuitting && (word == "Q" || word == "QUIT")) return false;
    console.WriteLine(kPleaseAnswer);
    console.Write(question);
  }
}

void PressEnter(EditorState& state) {
  // A script's next line is no answer to a pause it did not ask for.
  if (state.scriptMode) return;
  state.console.EndLine();
  state.console.Write(" Press Enter to continue... ");
  state.console.ReadLine(kLineCapacity);
}

void CloseAndExit(EditorState&) { EndProgramDiscardingEdits(0); }

void TerminatingError(EditorState& state, std::string_view text) {
  Console& console = state.console;
  console.EndLine();
  console.Write("Terminating Error: ");
  console.WriteLine(text);
  // A script's run asks nothing: the fatal report ends it at once.
  if (state.scriptMode) ShowMessageWindow(state, text);
  console.Write("Press Enter to Halt...");
  const std::string reply = console.ReadLine(5);
  // Enter alone ends with status 0; a typed reply goes on to the message window and status 999.
  if (reply.empty()) EndProgram(0);
  ShowMessageWindow(state, text);
}

namespace {

std::string IoErrorText(int position, int errorCode) {
  return "An I/O error has occurred at " + std::to_string(position) + ". The result code is " +
         std::to_string(errorCode);
}

}  // namespace

void ReportIoError(EditorState& state, int position, int errorCode) {
  // Code 0 returns at once, so a caller can pass on each operation's result untested.
  if (errorCode == 0) return;
  ShowMessageWindow(state, IoErrorText(position, errorCode));
}

void WriteIoErrorMessage(EditorState& state, int position, int errorCode, std::string_view name) {
  state.console.WriteLine(" " + IoErrorText(position, errorCode) + " (" + std::strerror(errorCode) + ") - " +
                          std::string(name));
}

void ShowMessageWindow(EditorState& state, std::string_view text) {
  state.console.ShowMessage(text);
  EndProgram(999);
}

}  // namespace tarnwick
