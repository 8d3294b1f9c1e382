// The recovery file: where unsaved lines go when the program ends for any
// reason but the user's choice to drop them (a hang-up, SIGTERM, the end of
// the input, a dead terminal, a fatal error).
#pragma once

#include <string>

#include "state/state.h"

namespace tarnwick {

// Writes every line of the table in use, as saving writes them (trailing
// blanks removed, the file's line ends), to path from scratch. Gives the
// system's error code, 0 when written. The one place the recovery file is
// written.
int WriteTableToPath(EditorState& state, const std::string& path);

// Leaves subset mode as SME does, so the full table is kept, and writes it to
// the output file's name with ".hup" added or, when that cannot be written,
// to tarnwick.hup in $HOME; never over the output file itself. Says on the
// error output where the lines went.
void KeepUnsavedLines(EditorState& state);

}  // namespace tarnwick
