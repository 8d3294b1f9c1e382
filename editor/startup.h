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
// A script's run (-s in batch mode): the file named by the parameter, as it
// stands, must open; otherwise the run ends (status 1, a line on standard
// error) before anything is read or asked.
void OpenScriptFile(EditorState& state, InputFile& input);
// After a script's file was loaded: a file not read whole (lines beyond the
// cap, cut lines, data after an end mark) ends the run with status 1 and a
// line on standard error for each loss; the file is left as it is.
void EndUnlessReadWhole(EditorState& state, InputFile& input);
void CreateNewFile(EditorState& state);
// Reads the open input into the table, up to the line cap; gives the read
// error (0: all read). A file longer than the cap is named on standard
// error with the way to raise it.
int LoadLines(EditorState& state, InputFile& input, LineTable& into);
// After the records-read line: one line for each kind of loss in the reading.
void WriteLoadLosses(EditorState& state, InputFile& input);
// After a load that went through: notes whether the file was read whole
// (notReadWhole), and takes its stamp as it was when it was opened, before
// any pause or question of the load.
void NoteLoadedFile(EditorState& state, InputFile& input);
// Whether saving the table over the named file drops what its load left out.
bool SavingDropsUnread(EditorState& state, const std::string& name);
// Settles how the named output file is written (asking first when it
// exists) and sets outputStatus. A missing file is made empty when
// makeMissing is set (a new file at start-up); otherwise only its directory
// is looked at, and nothing stands at the name until a save succeeds.
// False: the user cancelled, or the file cannot be made, written or
// appended to.
bool OpenOutputFile(EditorState& state, const TextBase& name, bool makeMissing = false);
// Notes the file's size and time as read or saved, so that a later save can
// tell whether another program changed it meanwhile.
void NoteOutputStamp(EditorState& state, const std::string& name);
void NoteOutputStamp(EditorState& state, const std::string& name, const FileInfo& info);
bool ChangedOnDisk(EditorState& state, const std::string& name);
FileName AddDefaultExtension(const EditorState& state, const TextBase& name);
FileName JoinPath(const TextBase& directory, const TextBase& name);

}  // namespace tarnwick
