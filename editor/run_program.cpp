#include "editor/run_program.h"

#include <new>
#include <optional>
#include <string>
#include <utility>

#include "editor/dispatcher.h"
#include "editor/recovery.h"
#include "state/messages.h"
#include "state/program_exit.h"
#include "state/prompts.h"
#include "editor/startup.h"
#include "state/state.h"
#include "help/help_loader.h"
#include "platform/files.h"
#include "selection/listing.h"

namespace tarnwick {

namespace {

constexpr int kLoadPosition = 593;
constexpr const char* kOutputLost = "tarnwick: standard output could not be written; output was lost";
constexpr const char* kNoMemory = "Not enough memory to go on";

// One run from the file-name dialogue to the end of the command loop.
void RunOnce(EditorState& state) {
  Console& console = state.console;
  ResetRunState(state);
  // A script's changed lines are not listed, as with echo off; E turns
  // the echo on.
  if (state.scriptMode) state.command.echo = false;
  InputFile input(state.files);
  // A script's file is named by the parameter, never asked for; after NF
  // the dialogue asks, as NF does.
  const bool scriptFile = state.scriptMode && !state.restarting;
  if (scriptFile) {
    OpenScriptFile(state, input);
  } else {
    AskFileNames(state, input);
  }
  if (state.LineCount() != 0) {
    // A new file: the answer at its append / overwrite / cancel question
    // decides how the first save writes it.
    ListMarkedLines(state);
  } else {
    if (!state.scriptMode) console.EndLine();
    try {
      ReportIoError(state, kLoadPosition, LoadLines(state, input, state.lines));
    } catch (const std::bad_alloc&) {
      state.lines.Clear();
      // At the program's start that is memory running out before the
      // first prompt, which ends the program with its own word.
      if (!state.prompted) throw;
      ShowMessageWindow(state, "Not enough memory to read " + state.inputName.Str());
    }
    if (scriptFile) EndUnlessReadWhole(state, input);
    if (!state.scriptMode)
      console.WriteLine(" " + std::to_string(state.LineCount()) + kRecordsRead + state.inputName.Str());
    WriteLoadLosses(state, input);
    NoteLoadedFile(state, input);
    input.Close();
    state.outputStatus = OutputStatus::kWritten;
  }
  WriteEarlierRecoveries(state);
  if (!state.restarting && !state.quietStart) {
    console.EndLine();
    console.WriteLine(" At any time enter H for help or Q to quit");
    console.EndLine();
  }
  if (!state.scriptMode) console.EndLine();
  RunCommandLoop(state);
  if (state.help) FreeHelpIndex(state.help);
  state.lines.Clear();
}

}  // namespace

int RunProgram(Console& console, const std::vector<std::string>& parameters, const std::string& programPath,
               int maxLines, bool script) {
  return RunProgram(console, SystemFiles(), parameters, programPath, {}, maxLines, script);
}

namespace {

// Runs the editor in a state built for it and gives the exit status. Every
// way of ending arrives here as ProgramExit: the end of the input and the
// signals that end the program too.
int RunEditor(EditorState& state) {
  Console& console = state.console;
  int status = 0;
  try {
    try {
      ReadProgramParameter(state);
      state.restarting = false;
      state.subsetMode = false;
      SetInitialCommandSets(state);
      for (;;) {
        RunOnce(state);
        if (!state.newFileRequested) CloseAndExit(state);
        state.restarting = true;
      }
    } catch (const InputEnded& ended) {
      // Nothing more can be typed: a hang-up or SIGTERM ends with 128 + its
      // number, the end of the input with 1 when lines were changed.
      if (ended.signal != 0) EndProgram(128 + ended.signal);
      EndProgram(state.command.modified ? 1 : 0);
    } catch (const std::bad_alloc&) {
      // Before the first prompt nothing the user typed can be lost: the
      // program ends with a word and status 1.
      if (!state.prompted) throw;
      // Memory ran out outside a command (a command settles it itself and
      // the program goes on): the fatal report, on the one way out.
      ShowMessageWindow(state, kNoMemory);
    }
  } catch (const ProgramExit& exit) {
    status = exit.status;
    if (!exit.discardEdits && state.command.modified) KeepUnsavedLines(state);
    // A script learns from the status whether everything it asked was done.
    if (status == 0 && state.somethingFailed && console.Batch()) status = 1;
  }
  if (console.OutputLost()) {
    console.WriteError(kOutputLost);
    if (status == 0) status = 1;
  }
  return status;
}

}  // namespace

int RunProgram(Console& console, FileSystem& files, const std::vector<std::string>& parameters,
               const std::string& programPath, std::function<void(const EditorState&)> afterCommand, int maxLines,
               bool script) {
  // Built here, so that memory running out while the state is made is
  // caught as well; std::optional itself allocates nothing.
  std::optional<EditorState> state;
  try {
    state.emplace(console, files);
    state->maxLines = maxLines;
    state->quietStart = script;
    state->scriptMode = script && console.Batch();
    if (state->scriptMode) console.SetQuiet();
    state->afterCommand = std::move(afterCommand);
    state->parameters = parameters;
    state->programPath = programPath;
    state->programFile = ProgramFile(programPath);
    return RunEditor(*state);
  } catch (const std::bad_alloc&) {
    const bool started = state.has_value() && state->prompted;
    try {
      if (started) {
        console.WriteError(kNoMemory);
      } else {
        console.WriteLine(kNoMemoryToStart);
      }
    } catch (const std::bad_alloc&) {
      // Not even the message could be written; the status says it.
    }
    return started ? 999 : 1;
  }
}

}  // namespace tarnwick
