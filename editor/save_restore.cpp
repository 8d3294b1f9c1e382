#include "editor/save_restore.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "operations/datasets.h"
#include "state/messages.h"
#include "state/prompts.h"
#include "state/reasons.h"
#include "editor/startup.h"
#include "editor/careful_save.h"
#include "platform/files.h"
#include "text/strings.h"
#include "platform/underwrite.h"

namespace tarnwick {

namespace {

constexpr int kWritePosition = 387;
constexpr int kRestorePosition = 360;

// A backup of the old content that could not be removed is named.
void WriteBackupLeft(EditorState& state, const WriteOutcome& outcome) {
  if (outcome.backupLeft.empty()) return;
  state.console.WriteLine(kBackupNotRemoved + outcome.backupLeft + " (" + std::strerror(outcome.backupRemoveError) +
                          ")");
}

// The questions before a save that may lose something: the file changed on
// disk since it was read, or the save would drop what its load left out.
// False: not to be saved (" file not saved" has been written).
bool AskBeforeSaving(EditorState& state, const std::string& name, WriteMode mode) {
  if (ChangedOnDisk(state, name) && !AskYesNo(state, " the file has changed since it was read - save anyway? y/n > ")) {
    state.console.WriteLine(kFileNotSaved);
    return Refuse(state, reason::kChangedOnDisk);
  }
  // Appending keeps the file's content: nothing of it is dropped.
  if (mode == WriteMode::kReplace && SavingDropsUnread(state, name) && !AskYesNo(state, kNotReadWholeQuestion)) {
    state.console.WriteLine(kFileNotSaved);
    return Refuse(state, reason::kNotReadWhole);
  }
  return true;
}

// After the report of a save that went through: what it could not tidy up.
void WriteLeftovers(EditorState& state, const WriteOutcome& outcome) {
  if (outcome.directorySyncError != 0) {
    state.console.WriteLine(kDirectoryNotSynced + std::string(std::strerror(outcome.directorySyncError)));
  }
  WriteBackupLeft(state, outcome);
}

}  // namespace

bool SaveFile(EditorState& state) {
  CommandRecord& command = state.command;
  if (state.subsetMode) {
    // Leave subset mode keeping the changes, so the full table is written.
    // Called directly rather than through the command sets: after DC SME a
    // refused SME would leave only the subset to be written over the file.
    ReturnFromSubset(state, /*keep=*/true);
  }
  const OutputStatus status = state.outputStatus;
  WriteMode mode = WriteMode::kReplace;
  if (status == OutputStatus::kAppended) {
    mode = WriteMode::kAppend;
  } else if (!(status == OutputStatus::kCreated || status == OutputStatus::kWritten)) {
    TerminatingError(state, std::string("Logic #9437 (") + StatusWord(status) + ")");
  }
  const std::string name = state.outputName.Str();
  if (!AskBeforeSaving(state, name, mode)) return false;
  const std::string_view lineEnd = state.SavedLineEnd();
  const WriteOutcome outcome = WriteTableSafely(state.files, state.lines, name, mode, lineEnd);
  if (outcome.refused) {
    state.console.WriteLine(kFileNotSaved);
    return Refuse(state, reason::kNotARegularFile);
  }
  if (outcome.error != 0) {
    // Cutting an append back or restoring from the backup gives the file
    // its old bytes but a new time: it is still the file as last seen.
    if (state.outputStamp.name == name && outcome.backupKept.empty()) NoteOutputStamp(state, name);
    WriteIoErrorMessage(state, kWritePosition, outcome.error, name);
    if (!outcome.backupKept.empty()) {
      state.console.WriteLine(" the previous content of the file is kept in " + outcome.backupKept);
    }
    WriteBackupLeft(state, outcome);
    return Refuse(state, std::strerror(outcome.error));
  }
  // The stored lines lose their trailing blanks as the saved ones did: only
  // those the writing found with any are looked at, not the whole table again.
  for (int i = outcome.trimmed.first; i >= 1 && i <= outcome.trimmed.last; ++i) {
    TrimTrailingBlanks(state.lines.Line(i).text);
  }
  if (!state.scriptMode) {
    state.console.WriteLine(" " + std::to_string(state.LineCount()) + " records " + StatusWord(status) + " - " +
                            JoinPath(state.baseDirectory, state.outputName).Str());
  }
  WriteLeftovers(state, outcome);
  NoteOutputStamp(state, name, outcome.written);
  // What the load left out is gone from the file now.
  if (mode == WriteMode::kReplace && SavingDropsUnread(state, name)) state.notReadWhole = EditorState::UnreadPart{};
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
  const OutputStatus previousStatus = state.outputStatus;
  const Text name = Squashed(state.argumentText.View());
  if (name.Length() > kFileNameCapacity) {
    // Cut, the name would be another file's.
    state.console.WriteLine(kFileNotSaved);
    return Refuse(state, std::strerror(ENAMETOOLONG));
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
    state.outputStatus = OutputStatus::kWritten;
    return true;
  }
  state.outputStatus = OutputStatus::kNotYetOpened;
  if (!OpenOutputFile(state, state.outputName)) {
    // Cancelled, or the file cannot be made: later saves go where they went
    // before, so a file the user kept is never replaced by a plain SAV.
    state.outputName = previousName;
    state.outputStatus = previousStatus;
    state.console.WriteLine(kFileNotSaved);
    return false;
  }
  // Not saved (a failure, a no, or Ctrl-C at a question): later saves go
  // where they went before. A new name has nothing at it yet.
  bool saved = false;
  try {
    saved = SaveFile(state);
  } catch (const QuestionDropped&) {
    state.outputName = previousName;
    state.outputStatus = previousStatus;
    throw;
  }
  if (!saved) {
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
    restored.Reserve(state.maxLines);
    error = LoadLines(state, input, restored);
  }
  if (error != 0) {
    WriteIoErrorMessage(state, kRestorePosition, error, name.Str());
    return Refuse(state, std::strerror(error));
  }
  state.command.currentDataset = 1;
  state.lines = std::move(restored);
  if (!state.scriptMode) state.console.WriteLine(" " + std::to_string(state.LineCount()) + kRecordsRead + name.Str());
  WriteLoadLosses(state, input);
  NoteLoadedFile(state, input);
  input.Close();
  state.command.modified = false;
  NoteRestored(state.history);
  return true;
}

bool QuitCommand(EditorState& state, const CommandRow& /*row*/) {
  if (!state.command.modified) return true;
  if (AskYesNo(state, " save current file? y/n > ", Question::kAboutQuitting)) {
    if (!SaveFile(state)) {
      // The edits are still only in memory: the program does not end, and a
      // new file is not started.
      state.newFileRequested = false;
      return false;
    }
    // A script's run does not wait: nobody is there to see the save end.
    if (!state.scriptMode) state.console.Pause(10);
  }
  return true;
}

}  // namespace tarnwick
