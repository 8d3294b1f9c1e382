// Loading the help file into the help index, and releasing it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "state/state.h"

namespace tarnwick {

// Gives current back unchanged when it holds an index; otherwise loads the
// file and gives the new index, or none when loading fails (nothing stays
// allocated then).
std::unique_ptr<HelpIndex> LoadHelpIndex(EditorState& state, std::unique_ptr<HelpIndex> current, const char* fileName);
// The environment variable that may name the help file.
constexpr const char* kHelpVariable = "TARNWICK_HELP";

// Where H looks for the help file, in order: the current directory, the file
// named by TARNWICK_HELP (when set), the program's directory and
// ../share/tarnwick beside it (when the program's file is known).
std::vector<std::string> HelpFilePlaces(const std::string& programFile, const char* helpVariable);

void FreeHelpIndex(std::unique_ptr<HelpIndex>& index);
// Argument-chain step of the general list commands: releases a loaded index.
bool ReleaseHelp(EditorState& state, const CommandRow& row);

}  // namespace tarnwick
