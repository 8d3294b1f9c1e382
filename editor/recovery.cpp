#include "editor/recovery.h"

#include <cstdlib>
#include <cerrno>
#include <new>
#include <vector>

#include "operations/datasets.h"
#include "editor/careful_save.h"
#include "platform/file_system.h"
#include "state/program_exit.h"
#include "text/strings.h"

namespace tarnwick {

namespace {

constexpr const char* kRecoverySuffix = ".hup";
constexpr const char* kHomeRecoveryName = "tarnwick.hup";
constexpr const char* kUnsavedWritten = "tarnwick: unsaved changes written to ";
constexpr const char* kUnsavedLost = "tarnwick: unsaved changes could not be written to ";
constexpr const char* kUnsavedLostNoMemory = "tarnwick: unsaved changes could not be written: not enough memory";

// Whether two names reach one file (a hard link or a symbolic link to it).
bool SameFile(FileSystem& files, const std::string& a, const std::string& b) {
  FileInfo x, y;
  return files.Stat(a, x) == 0 && files.Stat(b, y) == 0 && x.device == y.device && x.inode == y.inode;
}

}  // namespace

int WriteTableToPath(EditorState& state, const std::string& path) {
  const std::string_view lineEnd = state.SavedLineEnd();
  const WriteOutcome outcome = WriteTableSafely(state.files, state.lines, path, WriteMode::kReplace, lineEnd);
  return outcome.refused ? EINVAL : outcome.error;
}

void KeepUnsavedLines(EditorState& state) {
  try {
    if (state.subsetMode) ReturnFromSubset(state, /*keep=*/true);
  } catch (const ProgramExit&) {
    // Whatever table is in use is still worth keeping.
  }
  try {
    const std::string output = state.outputName.Str();
    std::vector<std::string> places;
    if (!output.empty()) places.push_back(output + kRecoverySuffix);
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0') places.push_back(std::string(home) + "/" + kHomeRecoveryName);
    std::vector<std::string> tried;
    for (const std::string& place : places) {
      try {
        // Never over the output file itself, under whatever name it is reached.
        if (!output.empty() && SameFile(state.files, place, output)) continue;
        tried.push_back(place);
        if (WriteTableToPath(state, place) == 0) {
          state.console.WriteError(kUnsavedWritten + place);
          return;
        }
      } catch (const std::bad_alloc&) {
        // No memory to try this place: the next one is tried all the same.
      }
    }
    std::string names;
    for (const std::string& place : tried) names += (names.empty() ? "" : " or ") + place;
    state.console.WriteError(kUnsavedLost + (names.empty() ? std::string(kHomeRecoveryName) : names));
  } catch (const std::bad_alloc&) {
    // Not even the names fit: said in a text that needs no memory.
    state.console.WriteError(kUnsavedLostNoMemory);
  }
}

}  // namespace tarnwick
