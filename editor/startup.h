// Start-up: the program parameter, the banner and the file-name dialogue,
// loading the input file, creating a new file, and opening the output file
// with its append / overwrite / cancel question.
#pragma once

#include <string>

#include "state/state.h"
#include "platform/files.h"

namespace tarnwick {

void ReadProgramParameter(EditorState& state);
// On return either input is open for reading and the table is empty, or a new
// file has been created and the table holds its ten lines.
void AskFileNames(EditorState& state, InputFile& input);
void CreateNewFile(EditorState& state);
void LoadLines(EditorState& state, InputFile& input);
// Opens the named output file for writing (asking first when it exists);
// sets outputStatus. False: the user cancelled or the file cannot be made.
bool OpenOutputFile(EditorState& state, OutputFile& output, const TextBase& name);
FileName AddDefaultExtension(const EditorState& state, const TextBase& name);
FileName JoinPath(const TextBase& directory, const TextBase& name);

}  // namespace tarnwick
