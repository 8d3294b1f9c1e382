#include "editor/save_restore.h"

#include <string>

#include "state/command_codes.h"
#include "operations/datasets.h"
#include "state/messages.h"
#include "state/prompts.h"
#include "editor/startup.h"
#include "platform/files.h"
#include "text/strings.h"
#include "platform/timing.h"
#include "platform/underwrite.h"

namespace tarnwick {

namespace {

constexpr int kWritePosition = 387;
constexpr int kRestorePosition = 360;

}  // namespace

void SaveFile(EditorState& state) {
  CommandRecord& command = state.command;
  if (state.subsetMode) {
    // Leave subset mode keeping the changes, so the full table is written.
    // Called directly rather than through the command sets: after DC SME a
    // refused SME would leave only the subset to be written over the file.
    const int code = command.code;
    command.code = code::kSME;
    LeaveSubsetMode(state);
    command.code = code;
  }
  OutputFile output;
  const std::string status = state.outputStatus.Str();
  OutputFile::Mode mode;
  if (status == kAppended) {
    mode = OutputFile::Mode::kAppend;
  } else if (status == kCreated || status == kWritten) {
    mode = OutputFile::Mode::kCreate;
  } else {
    TerminatingError(state, "Logic #9437 (" + status + ")");
  }
  // A file that cannot be opened is reported even when there is no line to write.
  ReportIoError(state, kWritePosition, output.Open(state.outputName.Str(), mode));
  const std::string_view lineEnd = state.bareLineFeeds ? "\n" : "\r\n";
  constexpr int kLookAhead = 8;
  std::string encoded;  // a line that is not one byte per character, as written
  for (int i = 1; i <= state.LineCount(); ++i) {
    // After a sort the records lie scattered in memory; asking for a later
    // one early hides most of the wait for it.
    if (i + kLookAhead <= state.LineCount()) __builtin_prefetch(state.lines.Line(i + kLookAhead).text.Data());
    LineText& text = state.lines.Line(i).text;
    TrimTrailingBlanks(text);
    ReportIoError(state, kWritePosition, output.WriteLine(Encoded(text.View(), encoded), lineEnd));
  }
  // Buffered lines reach the disk on closing; a failure there is a failed write.
  ReportIoError(state, kWritePosition, output.Close());
  state.console.WriteLine(" " + std::to_string(state.LineCount()) + " records " + status + " - " +
                          JoinPath(state.baseDirectory, state.outputName).Str());
  command.modified = false;
}

void SaveCommand(EditorState& state) {
  SaveFile(state);
  state.savedName = state.outputName;
}

void SaveAs(EditorState& state) {
  const FileName previousName = state.outputName;
  const ShortText previousStatus = state.outputStatus;
  const Text name = Squashed(state.argumentText.View());
  if (name.Empty()) {
    UnderwriteField(state.console, "enter filename", state.outputName);
    if (state.outputName == "*" || state.outputName == "Q" || state.outputName == "H") state.outputName.Clear();
    SquashBlanks(state.outputName);
    if (state.outputName.Empty()) state.console.WriteLine(kFileNotSaved);
  } else {
    state.outputName = name;
  }
  if (state.outputName.Empty()) {
    // Back to the input file, written from scratch as after start-up: an
    // append chosen for another file must not add the lines to the input.
    state.outputName = state.inputName;
    state.outputStatus = kWritten;
    return;
  }
  state.outputStatus = kNotYetOpened;
  OutputFile output;
  if (OpenOutputFile(state, output, state.outputName)) {
    output.Close();
    SaveFile(state);
    state.savedName = state.outputName;
  } else {
    // Cancelled, or the file cannot be made: later saves go where they went
    // before, so a file the user kept is never replaced by a plain SAV.
    state.outputName = previousName;
    state.outputStatus = previousStatus;
    state.console.WriteLine(kFileNotSaved);
    state.command.code = 0;
  }
}

void RestoreFile(EditorState& state) {
  state.command.currentDataset = 1;
  const FileName name = state.savedName.Empty() ? state.inputName : state.savedName;
  state.lines.Clear();
  InputFile input;
  ReportIoError(state, kRestorePosition, input.Open(name.Str()));
  LoadLines(state, input);
  state.console.WriteLine(" " + std::to_string(state.LineCount()) + kRecordsRead + name.Str());
  input.Close();
  state.command.modified = false;
}

void QuitCommand(EditorState& state) {
  if (!state.command.modified) return;
  state.console.Write(" save current file? y/n > ");
  if (AskYesNo(state)) {
    SaveFile(state);
    PauseTenths(10);
  }
}

}  // namespace tarnwick
