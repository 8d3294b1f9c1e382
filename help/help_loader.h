// Loading the help file into the help index, and releasing it.
#pragma once

#include <memory>

#include "state/state.h"

namespace tarnwick {

// Gives current back unchanged when it holds an index; otherwise loads the
// file and gives the new index, or none when loading fails (nothing stays
// allocated then).
std::unique_ptr<HelpIndex> LoadHelpIndex(EditorState& state, std::unique_ptr<HelpIndex> current,
                                         const char* fileName);
void FreeHelpIndex(std::unique_ptr<HelpIndex>& index);
// Argument-chain step of the general list commands: releases a loaded index.
bool ReleaseHelp(EditorState& state, const CommandRow& row);

}  // namespace tarnwick
