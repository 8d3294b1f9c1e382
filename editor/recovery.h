// The recovery file: where unsaved lines go when the program ends for any
// reason but the user's choice to drop them (a hang-up, SIGTERM, the end of
// the input, a dead terminal, a fatal error).
#pragma once

#include <string>

#include "state/state.h"

namespace tarnwick {

// The names a recovery file of place may have, in the order they are
// tried: place, then place.1, place.2, ... (k = 0 gives place itself).
constexpr int kMostRecoveryNumbers = 999;
std::string RecoveryName(const std::string& place, int k);

// Leaves subset mode as SME does, so the full table is kept, and writes it
// (trailing blanks removed, the file's line ends) to a file made new beside
// the output file: its name with ".hup" added, or the first of ".hup.1",
// ".hup.2", ... that no file, link or anything else has; when none can be
// made there, the same in $HOME with tarnwick.hup. Nothing at a name is
// ever written through or replaced. Says on the error output (and on a
// terminal's screen) which file holds the lines.
void KeepUnsavedLines(EditorState& state);

// Before the first prompt of a run: one line for each recovery file of the
// input file that is newer than the file (or of a file that is gone), with
// the time of its last change.
void WriteEarlierRecoveries(EditorState& state);

}  // namespace tarnwick
