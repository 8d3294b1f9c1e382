// The H command: finds the topic that best fits a key and pages it.
#pragma once

#include <string>

#include "state/state.h"

namespace tarnwick {

void ShowHelp(EditorState& state, HelpIndex& index, TextBase& argumentText, LineText& nextCommand);
void MakeHelpCommand(const TextBase& reply, LineText& nextCommand);
bool HelpCommand(EditorState& state, const CommandRow& row);  // H

}  // namespace tarnwick
