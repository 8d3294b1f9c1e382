#include "editor/recovery.h"

#include <cerrno>
#include <cstdlib>
#include <new>
#include <vector>

#include "editor/careful_save.h"
#include "operations/datasets.h"
#include "platform/file_system.h"
#include "platform/timing.h"
#include "state/messages.h"
#include "state/program_exit.h"

namespace tarnwick {

namespace {

constexpr const char* kRecoverySuffix = ".hup";
constexpr const char* kHomeRecoveryName = "tarnwick.hup";
constexpr const char* kUnsavedWritten = "tarnwick: unsaved changes written to ";
constexpr const char* kUnsavedLost = "tarnwick: unsaved changes could not be written to ";
constexpr const char* kUnsavedLostNoMemory = "tarnwick: unsaved changes could not be written: not enough memory";

// Writes the table to the first free name of place; gives the name written,
// or empty when no name there could be made (a full device, a directory
// that is missing or may not be written).
std::string WriteAtFirstFreeName(EditorState& state, const std::string& place) {
  const std::string_view lineEnd = state.SavedLineEnd();
  for (int k = 0; k <= kMostRecoveryNumbers; ++k) {
    const std::string name = RecoveryName(place, k);
    const int error = WriteTableToNewFile(state.files, state.lines, name, lineEnd);
    if (error == 0) return name;
    if (error != EEXIST) break;
  }
  return "";
}

}  // namespace

std::string RecoveryName(const std::string& place, int k) { return k == 0 ? place : place + "." + std::to_string(k); }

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
    std::string names;
    for (const std::string& place : places) {
      names += (names.empty() ? "" : " or ") + place;
      try {
        const std::string written = WriteAtFirstFreeName(state, place);
        if (!written.empty()) {
          state.console.WriteNote(kUnsavedWritten + written);
          return;
        }
      } catch (const std::bad_alloc&) {
        // No memory to try this place: the next one is tried all the same.
      }
    }
    state.console.WriteNote(kUnsavedLost + (names.empty() ? std::string(kHomeRecoveryName) : names));
  } catch (const std::bad_alloc&) {
    // Not even the names fit: said in a text that needs no memory.
    state.console.WriteError(kUnsavedLostNoMemory);
  }
}

void WriteEarlierRecoveries(EditorState& state) {
  const std::string file = state.inputName.Str();
  FileInfo loaded;
  const bool exists = state.files.Stat(file, loaded) == 0;
  for (int k = 0; k <= kMostRecoveryNumbers; ++k) {
    const std::string name = RecoveryName(file + kRecoverySuffix, k);
    FileInfo info;
    // A link at the name is no recovery file of this program's.
    if (state.files.LinkStat(name, info) != 0) break;
    if (info.kind != FileKind::kRegular || (exists && info.modifiedNs <= loaded.modifiedNs)) continue;
    const std::string note = " " + name + kRecoveryHolds + LocalMinute(info.modifiedNs) + kRecoveryNotRead;
    // A script's standard output holds only what its commands list.
    if (state.scriptMode) {
      state.console.WriteError("tarnwick:" + note);
    } else {
      state.console.WriteLine(note);
    }
  }
}

}  // namespace tarnwick
