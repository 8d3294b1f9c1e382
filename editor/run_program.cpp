#include "editor/run_program.h"

#include <string>

#include "editor/dispatcher.h"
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

// One run from the file-name dialogue to the end of the command loop.
void RunOnce(EditorState& state) {
  Console& console = state.console;
  ResetRunState(state);
  InputFile input;
  AskFileNames(state, input);
  if (state.LineCount() != 0) {
    ListMarkedLines(state);
  } else {
    console.EndLine();
    LoadLines(state, input);
    console.WriteLine(" " + std::to_string(state.LineCount()) + kRecordsRead + state.inputName.Str());
    input.Close();
  }
  state.outputStatus = kWritten;
  if (!state.restarting) {
    console.EndLine();
    console.WriteLine(" At any time enter H for help or Q to quit");
    console.EndLine();
  }
  console.EndLine();
  RunCommandLoop(state);
  if (state.help) FreeHelpIndex(state.help);
  state.lines.Clear();
}

}  // namespace

int RunProgram(Console& console, const std::vector<std::string>& parameters, const std::string& programPath) {
  EditorState state(console);
  state.parameters = parameters;
  state.programPath = programPath;
  state.programFile = ProgramFile(programPath);
  // Every way of ending arrives here as ProgramExit, the end of the input too.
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
    } catch (const InputEnded&) {
      // Nothing more can be typed, so the program ends without saving and
      // says so when changes are lost.
      if (!state.command.modified) EndProgram(0);
      console.WriteError("tarnwick: input ended; unsaved changes were not saved");
      EndProgram(1);
    }
  } catch (const ProgramExit& exit) {
    // A script learns from the status whether everything it asked was done.
    if (exit.status == 0 && state.somethingFailed && console.Batch()) return 1;
    return exit.status;
  }
}

}  // namespace tarnwick
