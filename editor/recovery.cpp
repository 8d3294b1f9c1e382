#include "editor/recovery.h"

#include <cstdlib>
#include <cerrno>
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
  std::vector<std::string> places;
  const std::string output = state.outputName.Str();
  if (!output.empty()) {
    const std::string beside = output + kRecoverySuffix;
    if (!SameFile(state.files, beside, output)) places.push_back(beside);
  }
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home != '\0') {
    const std::string inHome = std::string(home) + "/" + kHomeRecoveryName;
    if (output.empty() || !SameFile(state.files, inHome, output)) places.push_back(inHome);
  }
  for (const std::string& place : places) {
    if (WriteTableToPath(state, place) == 0) {
      state.console.WriteError(kUnsavedWritten + place);
      return;
    }
  }
  std::string tried;
  for (const std::string& place : places) tried += (tried.empty() ? "" : " or ") + place;
  state.console.WriteError(kUnsavedLost + (tried.empty() ? std::string(kHomeRecoveryName) : tried));
}

}  // namespace tarnwick
