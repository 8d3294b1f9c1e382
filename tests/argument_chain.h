// Running a command's argument chain on a typed line, as the dispatcher
// does: the command word is blanked out and the dispatcher's own check loop
// runs the row's checks; the first that fails rejects the command. Shared by
// the parser tests.
#pragma once

#include <cctype>
#include <string>
#include <string_view>

#include "editor/command_table.h"
#include "editor/dispatcher.h"
#include "state/state.h"

namespace tarnwick::argument_chain {

// The typed line with its first word overwritten by blanks.
inline std::string BlankFirstWord(std::string_view typed) {
  std::string line(typed);
  const std::size_t start = line.find_first_not_of(" \t");
  if (start == std::string::npos) return line;
  std::size_t end = line.find_first_of(" \t", start);
  if (end == std::string::npos) end = line.size();
  for (std::size_t i = start; i < end; ++i) line[i] = ' ';
  return line;
}

inline void AddBlankLines(EditorState& state, int n) {
  for (int i = 1; i <= n; ++i) {
    LineRecord& line = state.lines.Append();
    line.lineNumber = i;
  }
}

// Runs the chain of code's row on argumentText as it stands; true when every
// check passed. A failure leaves kRejected, as the dispatcher would.
inline bool RunChecks(EditorState& state, int code) {
  ResetCommandRecord(state.command);
  state.command.code = code;
  state.command.enteredCode = code;
  const CommandRow* row = RowForCode(code);
  if (row == nullptr) return false;
  if (!tarnwick::RunChecks(state, *row)) {
    state.command.code = code::kRejected;
    return false;
  }
  return true;
}

// The code the command word of a typed line looks up to, as the dispatcher
// finds it: upper case, cut to three characters.
inline int CodeOfTyped(std::string_view typed) {
  const std::size_t start = typed.find_first_not_of(" \t");
  if (start == std::string_view::npos) return code::kRejected;
  std::string word(typed.substr(start, typed.find_first_of(" \t", start) - start));
  for (char& ch : word) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return LookUpCommand(word.substr(0, 3)).code;
}

inline const CommandRow& RowOfTyped(std::string_view typed) { return *RowForCode(CodeOfTyped(typed)); }

// The typed line, command word included, through the chain of the row its
// command word looks up to.
inline bool RunTyped(EditorState& state, std::string_view typed) {
  state.argumentText = BlankFirstWord(typed);
  return RunChecks(state, CodeOfTyped(typed));
}

}  // namespace tarnwick::argument_chain
