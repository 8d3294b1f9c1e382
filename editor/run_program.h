// The whole program from start to end: start-up dialogue, loading, the
// command loop, and the restart after NF. Gives the exit status.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/file_system.h"
#include "state/line_store.h"

namespace tarnwick {

struct EditorState;

// maxLines: the line cap (--max-lines), 1 to kLargestMaxLines; script: -s,
// a file of commands is run (the parameters then name the file).
int RunProgram(Console& console, const std::vector<std::string>& parameters, const std::string& programPath,
               int maxLines = kMaxLines, bool script = false);
// The same on the given files (in-memory ones in tests); afterCommand, when
// given, is called after every command the command loop dispatched.
int RunProgram(Console& console, FileSystem& files, const std::vector<std::string>& parameters,
               const std::string& programPath, std::function<void(const EditorState&)> afterCommand = {},
               int maxLines = kMaxLines, bool script = false);

}  // namespace tarnwick
