/*
 * Changes or shows editor settings for commands that leave the lines alone. A handler that takes
 * an argument reads it from state.argumentText itself, since its row in the command table names no
 * checks, and tests it before storing anything, so a refused command leaves the settings as they
 * were. DC and EC share CommandCodeArgument, which turns a name into a code through LookUpCommand;
 * the code then serves as a position in the two command sets of the state.
 */
#include "editor/builtin_commands.h"

#include <string>

#include "editor/command_table.h"
#include "editor/startup.h"
#include "state/messages.h"
#include "state/reasons.h"
#include "selection/ranges.h"
#include "text/numbers.h"
#include "text/strings.h"

namespace tarnwick {

namespace {

// DC and EC look up the whole argument, not cut to three characters; only
// real command codes are accepted.
int CommandCodeArgument(const EditorState& state) {
  const Text name = SquashedUpper(state.argumentText.View());
  const int code = LookUpCommand(name.Str()).code;
  // Folds both ways of failing into kRejected: a name in no row, and the sentinel row's name
  // "___", which is found but carries kRejected.
  return (code > code::kRejected && code < kNotFound) ? code : code::kRejected;
}

// DC or EC given a name that is no command's.
bool RefuseUnknownName(EditorState& state) {
  return Refuse(state, std::string(reason::kNoSuchCommand) + ": " + SquashedUpper(state.argumentText.View()).Str());
}

}  // namespace

bool SetWindowColumn(EditorState& state, const CommandRow& /*row*/) {
  Text value = Squashed(state.argumentText.View());
  if (value.Empty()) value = "1";
  // Text that is not all digits, such as "-5" or "7a", becomes 0, which the range test below
  // refuses along with "0" and "160".
  const int column = IsAllDigits(value.View()) ? TextToInt(value.View()) : 0;
  if (column < 1 || column > 159) return Refuse(state, reason::kWindowColumn);
  state.command.windowColumn = column;
  return true;
}

bool ToggleEcho(EditorState& state, const CommandRow& /*row*/) {
  state.command.echo = !state.command.echo;
  state.console.WriteLine(state.command.echo ? " echo on" : " echo off");
  return true;
}

bool SetFillChar(EditorState& state, const CommandRow& row) {
  const Text value = Squashed(state.argumentText.View());
  if (value.Length() == 1) {
    state.command.fillChar = value.At(1);
  } else if (value.Length() == 3 && value.At(1) == value.At(3)) {
    state.command.fillChar = value.At(2);
  } else {
    return Refuse(state, Named(row, reason::kFillCharacter));
  }
  return true;
}

bool KillHint(EditorState& state, const CommandRow& /*row*/) {
  state.console.WriteLine(" issue the command while a list is scrolling (see Help Kill)");
  return true;
}

bool ShowStatus(EditorState& state, const CommandRow& /*row*/) {
  const CommandRecord& command = state.command;
  // A file whose load left something out says so: saving over it drops that.
  const std::string name = state.outputName.Str();
  const std::string mark = SavingDropsUnread(state, name) ? kNotReadWholeMark : "";
  state.console.WriteLine(" file: " + name + mark + "   dataset: " + DatasetName(command.currentDataset) +
                          "   subset mode: " + (state.subsetMode ? "on" : "off") + "   " +
                          (command.xStay ? "x: \"stay\"" : "x: \"go\""));
  return true;
}

bool DisableCommand(EditorState& state, const CommandRow& /*row*/) {
  const int code = CommandCodeArgument(state);
  if (code == code::kRejected) return RefuseUnknownName(state);
  // Both sets change together, so that the command is not left in both; EnableCommand does the
  // reverse.
  state.enabledCommands.reset(static_cast<std::size_t>(code));
  state.disabledCommands.set(static_cast<std::size_t>(code));
  return true;
}

bool EnableCommand(EditorState& state, const CommandRow& /*row*/) {
  const int code = CommandCodeArgument(state);
  if (code == code::kRejected) return RefuseUnknownName(state);
  state.enabledCommands.set(static_cast<std::size_t>(code));
  state.disabledCommands.reset(static_cast<std::size_t>(code));
  return true;
}

}  // namespace tarnwick
