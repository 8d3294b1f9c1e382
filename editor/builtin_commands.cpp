#include "editor/builtin_commands.h"

#include <string>

#include "editor/command_table.h"
#include "selection/ranges.h"
#include "text/numbers.h"
#include "text/strings.h"

namespace tarnwick {

namespace {

void Reject(EditorState& state) { state.command.code = 0; }

// DC and EC look up the whole argument, not cut to three characters; only
// real command codes are accepted.
int CommandCodeArgument(const EditorState& state) {
  const Text name = SquashedUpper(state.argumentText.View());
  const int code = LookUpCommand(name.Str()).code;
  return (code > 0 && code < kNotFound) ? code : 0;
}

}  // namespace

void SetWindowColumn(EditorState& state) {
  Text value = Squashed(state.argumentText.View());
  if (value.Empty()) value = "1";
  const int column = IsAllDigits(value.View()) ? TextToInt(value.View()) : 0;
  if (column < 1 || column > 159) return Reject(state);
  state.command.windowColumn = column;
}

void ToggleEcho(EditorState& state) {
  state.command.echo = !state.command.echo;
  state.console.WriteLine(state.command.echo ? " echo on" : " echo off");
}

void SetFillChar(EditorState& state) {
  const Text value = Squashed(state.argumentText.View());
  if (value.Length() == 1) {
    state.command.fillChar = value.At(1);
  } else if (value.Length() == 3 && value.At(1) == value.At(3)) {
    state.command.fillChar = value.At(2);
  } else {
    Reject(state);
  }
}

void KillHint(EditorState& state) {
  state.console.WriteLine(" issue the command while a list is scrolling (see Help Kill)");
}

void ShowStatus(EditorState& state) {
  const CommandRecord& command = state.command;
  state.console.WriteLine(" file: " + state.outputName.Str() + "   dataset: " + DatasetName(command.currentDataset) +
                          "   subset mode: " + (state.subsetMode ? "on" : "off") + "   " +
                          (command.xStay ? "x: \"stay\"" : "x: \"go\""));
}

void DisableCommand(EditorState& state) {
  const int code = CommandCodeArgument(state);
  if (code == 0) return Reject(state);
  state.enabledCommands.reset(static_cast<std::size_t>(code));
  state.disabledCommands.set(static_cast<std::size_t>(code));
}

void EnableCommand(EditorState& state) {
  const int code = CommandCodeArgument(state);
  if (code == 0) return Reject(state);
  state.enabledCommands.set(static_cast<std::size_t>(code));
  state.disabledCommands.reset(static_cast<std::size_t>(code));
}

}  // namespace tarnwick
