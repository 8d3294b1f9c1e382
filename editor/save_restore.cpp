#include "editor/save_restore.h"

#include <string>

#include "operations/datasets.h"
#include "state/messages.h"
#include "state/prompts.h"
#include "editor/startup.h"
#include "editor/careful_save.h"
#include "platform/files.h"
#include "text/strings.h"
#include "platform/underwrite.h"

namespace tarnwick {

namespace {

constexpr int kWritePosition = 387;
constexpr int kRestorePosition = 360;

}  // namespace

bool SaveFile(EditorState& state) {
  CommandRecord& command = state.command;
  if (state.subsetMode) {
    // Leave subset mode keeping the changes, so the full table is written.
    // Called directly rather than through the command sets: after DC SME a
    // refused SME would leave only the subset to be written over the file.
    ReturnFromSubset(state, /*keep=*/true);
  }
  const std::string status = state.outputStatus.Str();
  WriteMode mode = WriteMode::kReplace;
  if (status == kAppended) {
    mode = WriteMode::kAppend;
  } else if (!(status == kCreated || status == kWritten)) {
    TerminatingError(state, "Logic #9437 (" + status + ")");
  }
  const std::string name = state.outputName.Str();
  if (ChangedOnDisk(state, name)) {
    state.console.Write(" the file has changed since it was read - save anyway? y/n > ");
    if (!AskYesNo(state)) {
      state.console.WriteLine(kFileNotSaved);
      return false;
    }
  }
  const std::string_view lineEnd = state.SavedLineEnd();
  const WriteOutcome outcome = WriteTableSafely(state.files, state.lines, name, mode, lineEnd);
  if (outcome.refused) {
    state.console.WriteLine(kFileNotSaved);
    return false;
  }
  if (outcome.error != 0) {
    // Cutting an append back or restoring from the backup gives the file
    // its old bytes but a new time: it is still the file as last seen.
    if (state.outputStamp.name == name && outcome.backupKept.empty()) NoteOutputStamp(state, name);
    WriteIoErrorMessage(state, kWritePosition, outcome.error, name);
    if (!outcome.backupKept.empty()) {
      state.console.WriteLine(" the previous content of the file is kept in " + outcome.backupKept);
    }
    return false;
  }
  // The stored lines lose their trailing blanks as the saved ones did.
  for (int i = 1; i <= state.LineCount(); ++i) TrimTrailingBlanks(state.lines.Line(i).text);
  state.console.WriteLine(" " + std::to_string(state.LineCount()) + " records " + status + " - " +
                          JoinPath(state.baseDirectory, state.outputName).Str());
  NoteOutputStamp(state, name, outcome.written);
  command.modified = false;
  NoteSaved(state.history);
  return true;
}

// A save that did not happen rejects the command, so " invalid command"
// follows its message.
bool SaveCommand(EditorState& state, const CommandRow& /*row*/) {
  if (!SaveFile(state)) return false;
  state.savedName = state.outputName;
  return true;
}

bool SaveAs(EditorState& state, const CommandRow& /*row*/) {
  const FileName previousName = state.outputName;
  const ShortText previousStatus = state.outputStatus;
  const Text name = Squashed(state.argumentText.View());
  if (name.Length() > kFileNameCapacity) {
    // Cut, the name would be another file's.
    state.console.WriteLine(kFileNotSaved);
    return false;
  }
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
    return true;
  }
  state.outputStatus = kNotYetOpened;
  const bool existed = FileExists(state.files, state.outputName.Str());
  if (!OpenOutputFile(state, state.outputName)) {
    // Cancelled, or the file cannot be made: later saves go where they went
    // before, so a file the user kept is never replaced by a plain SAV.
    state.outputName = previousName;
    state.outputStatus = previousStatus;
    state.console.WriteLine(kFileNotSaved);
    return false;
  }
  if (!SaveFile(state)) {
    // Not saved: the empty file made for the save goes again, and later
    // saves go where they went before.
    if (!existed) state.files.Remove(state.outputName.Str());
    state.outputName = previousName;
    state.outputStatus = previousStatus;
    return false;
  }
  state.savedName = state.outputName;
  return true;
}

bool RestoreFile(EditorState& state, const CommandRow& /*row*/) {
  const FileName name = state.savedName.Empty() ? state.inputName : state.savedName;
  // The file is read into a table of its own; the lines in use are given
  // up only when it has been read completely.
  InputFile input(state.files);
  int error = input.Open(name.Str());
  LineTable restored;
  if (error == 0) {
    restored.Reserve(kMaxLines);
    error = LoadLines(state, input, restored);
  }
  if (error != 0) {
    WriteIoErrorMessage(state, kRestorePosition, error, name.Str());
    return false;
  }
  state.command.currentDataset = 1;
  state.lines = std::move(restored);
  state.console.WriteLine(" " + std::to_string(state.LineCount()) + kRecordsRead + name.Str());
  WriteLoadLosses(state, input);
  input.Close();
  NoteOutputStamp(state, name.Str());
  state.command.modified = false;
  NoteRestored(state.history);
  return true;
}

bool QuitCommand(EditorState& state, const CommandRow& /*row*/) {
  if (!state.command.modified) return true;
  state.console.Write(" save current file? y/n > ");
  if (AskYesNo(state)) {
    if (!SaveFile(state)) {
      // The edits are still only in memory: the program does not end, and a
      // new file is not started.
      state.newFileRequested = false;
      return false;
    }
    state.console.Pause(10);
  }
  return true;
}

}  // namespace tarnwick
