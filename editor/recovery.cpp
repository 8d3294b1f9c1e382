#include "editor/recovery.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "operations/datasets.h"
#include "platform/files.h"
#include "state/command_codes.h"
#include "state/program_exit.h"
#include "text/strings.h"

namespace tarnwick {

namespace {

constexpr const char* kRecoverySuffix = ".hup";
constexpr const char* kHomeRecoveryName = "tarnwick.hup";
constexpr const char* kUnsavedWritten = "tarnwick: unsaved changes written to ";
constexpr const char* kUnsavedLost = "tarnwick: unsaved changes could not be written to ";

bool SameFile(const std::string& a, const std::string& b) {
  std::error_code error;
  return std::filesystem::equivalent(a, b, error) && !error;
}

}  // namespace

int WriteTableToPath(const EditorState& state, const std::string& path) {
  OutputFile output;
  int error = output.Open(path, OutputFile::Mode::kCreate);
  if (error != 0) return error;
  const std::string_view lineEnd = state.bareLineFeeds ? "\n" : "\r\n";
  for (int i = 1; i <= state.LineCount() && error == 0; ++i) {
    LineText text = state.lines.Line(i).text;
    TrimTrailingBlanks(text);
    error = output.WriteLine(text.View(), lineEnd);
  }
  const int closeError = output.Close();
  if (error == 0) error = closeError;
  // A part of the lines would pass for all of them.
  if (error != 0) std::remove(path.c_str());
  return error;
}

void KeepUnsavedLines(EditorState& state) {
  try {
    if (state.subsetMode) {
      const int code = state.command.code;
      state.command.code = code::kSME;
      LeaveSubsetMode(state);
      state.command.code = code;
    }
  } catch (const ProgramExit&) {
    // Whatever table is in use is still worth keeping.
  }
  std::vector<std::string> places;
  const std::string output = state.outputName.Str();
  if (!output.empty()) {
    const std::string beside = output + kRecoverySuffix;
    if (!SameFile(beside, output)) places.push_back(beside);
  }
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home != '\0') {
    const std::string inHome = std::string(home) + "/" + kHomeRecoveryName;
    if (output.empty() || !SameFile(inHome, output)) places.push_back(inHome);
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
